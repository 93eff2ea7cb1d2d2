/*
 * Builds the modal about dialog in its constructor: the application's window icon, a bold product
 * line, the application title and, when the application carries a version, a version line. These
 * sit above a single default button that accepts the dialog.
 */
#include "maint/TfmAbout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/messages.h"
#include "widgets/dialogparts.h"
#include "widgets/pictures.h"

namespace orvan {

TfmAbout::TfmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmAbout"));
  setWindowTitle(ApplicationTitle());
  setModal(true);
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("imgIcon"));
  const QIcon appIcon = QApplication::windowIcon();
  // An application without a window icon gets ProgramMark at 48 pixels, so the icon slot holds a
  // 48-pixel picture either way.
  icon->setPixmap(appIcon.isNull() ? QPixmap::fromImage(ProgramMark(48)) : appIcon.pixmap(48, 48));
  auto* product = new QLabel(QStringLiteral("Corvane - 일반은행용 펌뱅킹"), this);
  product->setObjectName(QStringLiteral("lblProduct"));
  QFont f = product->font();
  f.setBold(true);
  // Scales the label's own point size by 1.2, so a 9-point default becomes 10.8 points.
  f.setPointSizeF(f.pointSizeF() * 1.2);
  product->setFont(f);
  auto* title = new QLabel(ApplicationTitle(), this);
  title->setObjectName(QStringLiteral("lblTitle"));
  const QString version = QCoreApplication::applicationVersion();
  auto* versionLabel = new QLabel(version.isEmpty() ? QString() : QStringLiteral("버전 ") + version, this);
  versionLabel->setObjectName(QStringLiteral("lblVersion"));
  // An empty version leaves this label empty and hidden, so no bare version prefix is shown.
  versionLabel->setVisible(!version.isEmpty());

  btnOk_ = new QPushButton(QStringLiteral("  확 인"), this);
  btnOk_->setObjectName(QStringLiteral("btnOk"));
  btnOk_->setDefault(true);
  connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);

  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->addWidget(product);
  texts->addWidget(title);
  texts->addWidget(versionLabel);
  texts->addStretch();
  top->addLayout(texts, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addSpacing(12);
  layout->addLayout(ButtonRow({btnOk_}, true));
  setMinimumWidth(340);
}

}  // namespace orvan
