/*
 * Shows a notice file in a read-only rich-text box and deletes the file from disk once the user
 * confirms.
 */
#include "maint/TfrmNotice.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "common/messages.h"
#include "maint/TfmFileView.h"
#include "maint/memofile.h"
#include "widgets/dialogparts.h"

namespace orvan {

TfrmNotice::TfrmNotice(const QString& path, QWidget* parent) : QDialog(parent), path_(path) {
  setObjectName(QStringLiteral("frmNotice"));
  setWindowTitle(QStringLiteral("공지사항"));
  setAttribute(Qt::WA_DeleteOnClose);
  text_ = new QTextEdit(this);
  text_->setObjectName(QStringLiteral("reNotice"));
  text_->setReadOnly(true);
  // A missing or unreadable file leaves the box empty, and the dialog still opens.
  if (const std::optional<MemoDocument> notice = ReadMemoDocument(path_)) ShowMemoDocument(*text_, *notice);

  btnClose_ = new QPushButton(QStringLiteral(" 닫 기"), this);
  btnClose_->setObjectName(QStringLiteral("btnClose"));
  btnDelete_ = new QPushButton(QStringLiteral(" 삭 제"), this);
  btnDelete_->setObjectName(QStringLiteral("btnDelete"));
  connect(btnClose_, &QPushButton::clicked, this, &QDialog::close);
  connect(btnDelete_, &QPushButton::clicked, this, &TfrmNotice::btnDeleteClick);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addLayout(ButtonRow({btnDelete_, btnClose_}));
  resize(560, 420);
}

void TfrmNotice::btnDeleteClick() {
  if (!AskYesNo(QStringLiteral("삭제 ?"))) return;
  QFile f(path_);
  // A file that is already gone counts as deleted. A failed removal is reported with the path and
  // the file error, and the dialog stays open in every case.
  if (f.exists() && !f.remove()) ReportError(QStringLiteral("%1 파일을 삭제할 수 없습니다. (%2)").arg(path_, f.errorString()));
}

}  // namespace orvan
