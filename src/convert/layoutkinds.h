#pragma once
// The conversion layout dialogs of every business as data: one row per
// dialog names its layout table, the items of a record in grid order, the
// ruler width and how the dialog ends a conversion. The dialog itself is
// one window for all of them.
#include <QString>
#include <QStringList>
#include <vector>

namespace orvan {

struct LayoutKind {
  // How "자료변환" ends the dialog once a file is chosen.
  enum class Accept {
    Preview,    // the records cut into columns are shown first; "적용" accepts
    Immediate,  // accepted at once
    Custom,     // the window built on the dialog decides
  };

  QString dialog;   // object name of the dialog, e.g. "TfmCatchCMS"
  QString caption;
  QString table;    // layout table
  QStringList items;  // grid rows, in item order
  int ruler = 80;   // positions over the sample box
  Accept accept = Accept::Immediate;
  // The main menu offers the dialog to keep layouts, conversion disabled.
  bool managedFromMenu = false;

  // The consent layouts differ in these; the defaults are every other dialog's.
  QStringList columnTitles{QStringLiteral(" "), QStringLiteral("시작"), QStringLiteral("크기"), QStringLiteral("내   용")};
  QString deleteQuestion = QStringLiteral("삭제하시겠습니까 ?");
  bool lenientNumbers = false;  // a start or size that is no number saves as 0 without a word
  bool uniqueNames = false;     // a second layout of the same name is refused
  int sampleWidth = 0;          // > 0: each sample record cut or filled with blanks to this width
  bool sampleAfterTitle = false;  // a text sample starts after the "이름" title line
};

const LayoutKind& CatchTrsLayouts();
const LayoutKind& CatchCmsLayouts();
const LayoutKind& CatchTradeLayouts();
const LayoutKind& CatchCTradeLayouts();
const LayoutKind& CatchCHBTradeLayouts();
const LayoutKind& CatchPrcLayouts();
const LayoutKind& ConsentLayouts();
// Every row, in the order above.
const std::vector<const LayoutKind*>& LayoutKinds();

}  // namespace orvan
