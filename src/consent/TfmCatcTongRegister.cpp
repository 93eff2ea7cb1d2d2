#include "consent/TfmCatcTongRegister.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "batches/batchwidgets.h"
#include "common/messages.h"
#include "common/worklock.h"
#include "db/fbdm.h"
#include "convert/TfmCatcPreview.h"
#include "convert/sheetshow.h"
#include "convert/spreadsheet.h"
#include "db/sqlstatement.h"
#include "platform/prompter.h"

namespace orvan {

TfmCatcTongRegister::TfmCatcTongRegister(TFbDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setWindowTitle(QStringLiteral("출금동의신청-일괄등록"));
  auto* root = new QGridLayout(this);
  cbLayout_ = new QComboBox(this);
  QSqlQuery q = ExecSql(dm.db(), QStringLiteral("SELECT NAME FROM TongRegisterConv ORDER BY NAME"));
  while (q.next()) cbLayout_->addItem(q.value(0).toString());
  edFile_ = new QLineEdit(this);
  auto* choose = new QToolButton(this);
  choose->setText(QStringLiteral("화일선택"));
  choose->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(choose);
  // Both workbook formats are offered: users still keep the older one, and
  // a sheet saved as comma-separated text reads the same way.
  menu->addAction(QStringLiteral("엑셀파일(*.xls)"), this, [this] {
    FileRequest r;
    r.caption = QStringLiteral("화일선택");
    r.filter = QStringLiteral("엑셀 (*.xlsx *.xls *.csv);;모든 파일 (*)");
    if (const std::optional<QString> path = prompter().chooseFile(r)) OpenSheet(*path);
  });
  // A text file is cut by the chosen layout on "자료변환".
  menu->addAction(QStringLiteral("텍스트파일(*.txt)"), this, [this] {
    FileRequest r;
    r.caption = QStringLiteral("화일선택");
    r.filter = QStringLiteral("텍스트 (*.txt);;모든 파일 (*)");
    if (const std::optional<QString> path = prompter().chooseFile(r)) edFile_->setText(*path);
  });
  choose->setMenu(menu);
  auto* convert = new QPushButton(QStringLiteral("자료변환"), this);
  connect(convert, &QPushButton::clicked, this, [this] { BtnConvertClick(); });
  auto* close = new QPushButton(QStringLiteral("닫  기"), this);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  root->addWidget(new QLabel(QStringLiteral("자료명칭"), this), 0, 0);
  root->addWidget(cbLayout_, 0, 1, 1, 2);
  root->addWidget(new QLabel(QStringLiteral("파일"), this), 1, 0);
  root->addWidget(edFile_, 1, 1);
  root->addWidget(choose, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(convert);
  buttons->addWidget(close);
  root->addLayout(buttons, 2, 0, 1, 3);
  resize(520, 140);
}

bool TfmCatcTongRegister::BtnConvertClick() {
  const QString path = edFile_->text().trimmed();
  if (path.isEmpty()) {
    InfoBox(QStringLiteral("파일을 선택하십시요!"));
    return false;
  }
  StringGrid grid;
  if (!ReadConsentTextFile(dm_, cbLayout_->currentText(), path, grid)) {
    InfoBox(QStringLiteral("파일을 선택하십시요!"));
    return false;
  }
  return preview(grid, 1, path);
}

bool TfmCatcTongRegister::OpenSheet(const QString& path) {
  if (path.trimmed().isEmpty()) return false;
  SheetGrid sheet;
  try {
    sheet = ImportSheet(path, consentSourceTitles().size());
  } catch (const std::exception& e) {
    ReportError(e);
    return false;
  }
  StringGrid grid;
  grid.rows = sheet.rows;
  // A sheet without the title row still shows the columns by name.
  if (grid.rows.isEmpty()) grid.rows << QStringList();
  if (!sheet.titled) grid.rows[0] = consentSourceTitles();
  return preview(grid, 0, path);
}

bool TfmCatcTongRegister::preview(const StringGrid& grid, int mode, const QString& path) {
  const ConsentImportCheck check = CheckConsentImport(dm_, grid, mode);
  TfmCatcPreview preview({check.grid, check.errors, check.recheck, check.status()}, this);
  RunModal(preview);
  if (preview.result() != QDialog::Accepted) return false;
  accepted_ = check.grid;
  acceptedFile_ = path;
  accept();
  return true;
}

bool RunBulkConsentRegistration(TFbDM& dm, const QString& caption, QWidget* parent) {
  TfmCatcTongRegister d(dm, parent);
  RunModal(d);
  if (d.result() != QDialog::Accepted) return false;
  // Not while a reorganise or restore is about to swap the database file.
  WorkLock lock(QStringLiteral("자료 가져오기"));
  QString holder;
  if (!lock.tryLock(&holder)) {
    WarnBox(WorkLockBusyText(holder));
    return false;
  }
  const ConsentImportResult r =
      ImportConsentGrid(dm, d.accepted(), caption, d.acceptedFile(), d.layoutBox()->currentText());
  // The report is what the user reads next: which rows were duplicates or refused.
  if (!r.reportPath.isEmpty()) OpenWithDesktop(r.reportPath);
  return true;
}

}  // namespace orvan
