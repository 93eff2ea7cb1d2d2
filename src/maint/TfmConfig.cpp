/*
 * Shows the settings dialog as tabs: a password change page, per-bank switch pages, other settings
 * and a database address. ConfigPagesOf decides which bank pages are made. The switches are read
 * from the stored settings on construction. They are written back only when OK passes each step in
 * turn: a readable address or an empty one, then SaveConfig with the three password boxes, then
 * the database setting. A failing step keeps the dialog open.
 */
#include "maint/TfmConfig.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <tuple>

#include "common/messages.h"
#include "common/paths.h"
#include "db/engine.h"
#include "platform/inifile.h"
#include "widgets/dialogparts.h"

namespace orvan {
namespace {

// Stacks the given widgets in a column with a stretch below, so they stay at the top of the page.
QWidget* page(QWidget* parent, const QList<QWidget*>& rows) {
  auto* w = new QWidget(parent);
  auto* l = new QVBoxLayout(w);
  for (QWidget* r : rows) l->addWidget(r);
  l->addStretch();
  return w;
}

// Every password box is made here: masked with stars and limited to 20 characters.
QLineEdit* passwordBox(QWidget* parent, const QString& name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  MaskWithStars(e);
  e->setMaxLength(20);
  return e;
}

}  // namespace

TfmConfig::TfmConfig(TFbDM* dm, QWidget* parent) : QDialog(parent), shown_(ConfigPagesOf(dm)) {
  setObjectName(QStringLiteral("fmConfig"));
  setWindowTitle(QStringLiteral("사용 환경 설정"));
  setModal(true);
  pages_ = new QTabWidget(this);

  auto* pw = new QWidget(pages_);
  auto* form = new QFormLayout(pw);
  edtOld_ = passwordBox(pw, QStringLiteral("edtOld"));
  edtNew_ = passwordBox(pw, QStringLiteral("edtNew"));
  edtConfirm_ = passwordBox(pw, QStringLiteral("edtConfirm"));
  form->addRow(QStringLiteral("기존 비밀번호"), edtOld_);
  form->addRow(QStringLiteral("새 비밀번호"), edtNew_);
  form->addRow(QStringLiteral("새 비밀번호 확인"), edtConfirm_);
  pages_->addTab(pw, QStringLiteral("비밀번호"));

  chkJoheung_ = new QCheckBox(QStringLiteral("조흥은행 실명번호 검증 기능 사용"));
  chkJoheung_->setObjectName(QStringLiteral("chkJoheung"));
  chkPeople_ = new QCheckBox(QStringLiteral("국민은행 계좌만 대상으로 적용"));
  chkPeople_->setObjectName(QStringLiteral("chkPeople"));
  chkHouse_ = new QCheckBox(QStringLiteral("출금형태(Check : 부분출금"));
  chkHouse_->setObjectName(QStringLiteral("chkHouse"));
  chkCms_ = new QCheckBox(QStringLiteral("CMS신청 - 은행연합회 공통 포맷 사용"));
  chkCms_->setObjectName(QStringLiteral("chkCms"));
  // The pages of banks without an institution are not made at all, so
  // their boxes can neither show nor store anything.
  for (auto [show, box, caption] : {std::tuple{shown_.bank21, chkJoheung_, QStringLiteral("조흥은행")},
                                    std::tuple{shown_.bank04, chkPeople_, QStringLiteral("국민은행")}}) {
    if (show) {
      pages_->addTab(page(pages_, {box}), caption);
    } else {
      // A box without a page is reparented to the dialog and hidden, so it is destroyed with the
      // dialog and its getter stays valid. Its state is still loaded below and read on OK.
      box->setParent(this);
      box->hide();
    }
  }
  // The house check box's caption opens a parenthesis that this label closes; the two read
  // together as one note.
  auto* note = new QLabel(QStringLiteral("        NonCheck : 완전출금)"));
  pages_->addTab(page(pages_, {chkHouse_, note}), QStringLiteral("주택은행"));
  pages_->addTab(page(pages_, {chkCms_}), QStringLiteral("기타 설정"));

  // The office's shared database; the password is never asked here.
  edtDatabase_ = new QLineEdit(this);
  edtDatabase_->setObjectName(QStringLiteral("edtDatabase"));
  edtDatabase_->setPlaceholderText(QStringLiteral("postgresql://사용자@서버:5432/데이터베이스"));
  // The address shown comes from the General section of the ini file at paths().iniPath, under
  // kDatabaseIniKey.
  edtDatabase_->setText(IniFile(paths().iniPath).readString(QStringLiteral("General"), QString::fromLatin1(kDatabaseIniKey)));
  auto* dbNote = new QLabel(QStringLiteral("비워두면 이 PC의 자료 파일을 사용합니다.\n"
                                           "비밀번호는 ~/.pgpass 에 두거나 연결할 때 입력합니다.\n"
                                           "바꾼 설정은 프로그램을 다시 시작하면 적용됩니다."));
  pages_->addTab(page(pages_, {new QLabel(QStringLiteral("PostgreSQL 서버 주소")), edtDatabase_, dbNote}),
                 QStringLiteral("데이터베이스"));

  // Loaded before the notices are connected: loading says nothing.
  const ConfigSwitches s = ReadConfigSwitches();
  chkJoheung_->setChecked(s.joheungNumber);
  chkPeople_->setChecked(s.peopleLocalOnly);
  chkHouse_->setChecked(s.houseTradeType);
  chkCms_->setChecked(s.useNewCmsLayout);
  // Only these two switches give a notice when toggled; the house and CMS boxes give none.
  connect(chkJoheung_, &QCheckBox::toggled, this, [] { InfoBox(SwitchNotice(QStringLiteral("JoheungNumber"))); });
  connect(chkPeople_, &QCheckBox::toggled, this, [] { InfoBox(SwitchNotice(QStringLiteral("PeopleLocalOnly"))); });

  btnOk_ = new QPushButton(QStringLiteral(" 확 인"), this);
  btnOk_->setObjectName(QStringLiteral("btnOk"));
  btnOk_->setDefault(true);
  btnCancel_ = new QPushButton(QStringLiteral(" 취 소"), this);
  btnCancel_->setObjectName(QStringLiteral("btnCancel"));
  connect(btnOk_, &QPushButton::clicked, this, &TfmConfig::btnOkClick);
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addLayout(ButtonRow({btnOk_, btnCancel_}));
  resize(420, 240);
  // The dialog opens on the password tab, with focus in the old password box.
  pages_->setCurrentIndex(0);
  edtOld_->setFocus();
}

QStringList TfmConfig::pageCaptions() const {
  QStringList out;
  // Tabs are read in order, so the bank pages that were not made never appear.
  for (int i = 0; i < pages_->count(); ++i) out << pages_->tabText(i);
  return out;
}

void TfmConfig::btnOkClick() {
  // All four switches are collected, including the boxes of pages that were not made.
  ConfigSwitches s;
  s.joheungNumber = chkJoheung_->isChecked();
  s.peopleLocalOnly = chkPeople_->isChecked();
  s.houseTradeType = chkHouse_->isChecked();
  s.useNewCmsLayout = chkCms_->isChecked();
  // A server address that cannot be read keeps the dialog open, nothing saved.
  const QString database = edtDatabase_->text().trimmed();
  QString why;
  if (!database.isEmpty() && !DatabaseUrl::parse(database, &why)) {
    // Brings up the tab holding the address box before the error is shown.
    pages_->setCurrentWidget(edtDatabase_->parentWidget());
    ErrorBox(why);
    return;
  }
  // A false result from SaveConfig stops here, before the database setting is written and without
  // closing.
  if (!SaveConfig(shown_, s, edtOld_->text(), edtNew_->text(), edtConfirm_->text())) return;
  // The database setting is written only after SaveConfig succeeds, and an empty address is
  // written too. An error shows its reason and keeps the dialog open.
  if (!WriteDatabaseSetting(database, &why)) {
    ErrorBox(why);
    return;
  }
  accept();
}

}  // namespace orvan
