#include "consent/TfmCatcTongRegister.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "batches/batchwidgets.h"
#include "common/messages.h"
#include "common/worklock.h"
#include "db/fbdm.h"
#include "convert/TfmCatcPreview.h"
#include "convert/sheetshow.h"
#include "convert/spreadsheet.h"
#include "db/fbdm.h"
#include "platform/prompter.h"

namespace orvan {

TfmCatcTongRegister::TfmCatcTongRegister(TFbDM& dm, QWidget* parent)
    : LayoutDialog(dm, ConsentLayouts(), parent), dm_(dm) {
  // Both workbook formats are offered: users still keep the older one, and
  // a sheet saved as comma-separated text reads the same way.
  fileMenu()->addAction(QStringLiteral("엑셀파일(*.xls)"), this, [this] {
    FileRequest r;
    r.caption = QStringLiteral("화일선택");
    r.filter = QStringLiteral("엑셀 (*.xlsx *.xls *.csv);;모든 파일 (*)");
    if (const std::optional<QString> path = prompter().chooseFile(r)) OpenSheet(*path);
  });
  // A text file is cut by the chosen layout on "자료변환".
  fileMenu()->addAction(QStringLiteral("텍스트파일(*.txt)"), this, [this] {
    FileRequest r;
    r.caption = QStringLiteral("화일선택");
    r.filter = QStringLiteral("텍스트 (*.txt);;모든 파일 (*)");
    if (const std::optional<QString> path = prompter().chooseFile(r)) {
      edFile_->setText(*path);
      LoadSample(*path);
    }
  });
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("텍스트파일"), this));
  edFile_ = new QLineEdit(this);
  edFile_->setObjectName(QStringLiteral("edFile"));
  row->addWidget(edFile_, 1);
  if (auto* box = qobject_cast<QBoxLayout*>(QDialog::layout())) box->insertLayout(1, row);
}

void TfmCatcTongRegister::convertCustom() {
  const QString path = edFile_->text().trimmed();
  if (path.isEmpty()) {
    InfoBox(QStringLiteral("파일을 선택하십시요!"));
    return;
  }
  StringGrid grid;
  if (!ReadConsentTextFile(dm_, layout().name, path, grid)) {
    InfoBox(QStringLiteral("파일을 선택하십시요!"));
    return;
  }
  preview(grid, 1, path);
}

void TfmCatcTongRegister::afterSave() {
  // A new layout is there to read a file with: the file menu comes next.
  BtnFileClick();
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
  const ConsentImportResult r = ImportConsentGrid(dm, d.accepted(), caption, d.acceptedFile(), d.layout().name);
  // The report is what the user reads next: which rows were duplicates or refused.
  if (!r.reportPath.isEmpty()) OpenWithDesktop(r.reportPath);
  return true;
}

}  // namespace orvan
