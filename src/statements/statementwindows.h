#pragma once
// The windows of the received statements: the lists of collection
// statements (TfmRecv) and notes statements (TfmNote), each with its detail
// window of lines and a panel on the current line, its search dialogs, the
// result view of the header's figures as received, print and delete. Nothing
// in them is entered: the banks' files fill the tables.
#include <QDialog>
#include <QMap>
#include <memory>

#include "batches/batchwindow.h"
#include "batches/fieldsearch.h"
#include "widgets/fbenter.h"

class QLabel;
class QMenu;
class QTableView;

namespace orvan {

class CommandBar;
class DbTable;
class DbTableModel;
class TFbDM;
struct BusinessDescriptor;

// What a statement kind shows: its tables, the list's and the detail's
// grids, the panel of the current line, the searches and the result view.
struct StatementView {
  QString business;  // descriptor key
  QString caption, detailCaption, resultCaption;
  GridSpec list, lines;
  QList<QPair<QString, QString>> panel;  // caption, field of the current line
  QList<FieldSearchDialog::Criterion> listSearch, lineSearch;
  struct Figure {
    QString caption, count, amount;  // amount empty: a count alone
  };
  QList<Figure> figures;
};
const StatementView& CollectionView();
const StatementView& NoteView();

// The header's figures as received: counts "건   수", amounts "금     액".
class StatementResultView : public QDialog {
  Q_OBJECT

 public:
  StatementResultView(const StatementView& view, const DbTable& headers, QWidget* parent = nullptr);
  // The text of a row's count (column 0) or amount (column 1).
  QString figure(const QString& row, int column) const;

 private:
  QMap<QString, QLabel*> cells_;
};

// The lines of the header current in the list, with the panel on the
// current line; opened modally by "세부정보".
class StatementLinesWindow : public TfmFB_Enter {
  Q_OBJECT

 public:
  StatementLinesWindow(TFbDM& dm, const StatementView& view, QWidget* parent = nullptr);
  ~StatementLinesWindow() override;
  void BtnFindClick();
  void BtnExitClick();
  void TitleClick(int column);
  CommandBar* commands() const { return bar_; }
  QTableView* grid() const { return grid_; }
  // The panel's text of a field of the current line.
  QString panelText(const QString& field) const;
  // The search dialog as "   검 색   " opens it, for the tests.
  std::function<void(FieldSearchDialog&)> onSearch;

 private:
  void showLine();

  TFbDM& dm_;
  const StatementView& view_;
  DbTable& lines_;
  CommandBar* bar_ = nullptr;
  QTableView* grid_ = nullptr;
  DbTableModel* model_ = nullptr;
  QMap<QString, QLabel*> panel_;
};

class StatementWindow : public TfmFB_Enter {
  Q_OBJECT

 public:
  ~StatementWindow() override;
  void BtnDetailClick();
  void BtnFindClick();
  void BtnResultClick();
  void BtnPrintClick();
  void BtnDeleteClick();
  void BtnExitClick();
  void TitleClick(int column);
  CommandBar* commands() const { return bar_; }
  QTableView* grid() const { return grid_; }
  QMenu* contextMenu() const { return popup_; }
  DbTable& headers() const { return headers_; }

 protected:
  StatementWindow(TFbDM& dm, const StatementView& view, QWidget* parent);

 private:
  void followEmpty();
  const BusinessDescriptor& business() const;

  TFbDM& dm_;
  const StatementView& view_;
  DbTable& headers_;
  CommandBar* bar_ = nullptr;
  QMenu* popup_ = nullptr;
  QTableView* grid_ = nullptr;
  DbTableModel* model_ = nullptr;
};

class TfmRecv : public StatementWindow {
  Q_OBJECT
 public:
  explicit TfmRecv(TFbDM& dm, QWidget* parent = nullptr);
};

class TfmNote : public StatementWindow {
  Q_OBJECT
 public:
  explicit TfmNote(TFbDM& dm, QWidget* parent = nullptr);
};

}  // namespace orvan
