/*
 * Supports the settings and information dialogs. It reads the ini switches and, from the open
 * database, which bank pages apply. It saves a new program password and those switches, writing
 * only the switches whose bank pages apply. It also builds the label/value rows of the information
 * page from the exchange configuration, the institution count and the current time.
 */
#include "maint/settings.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include "comm/ediconfig.h"
#include "common/messages.h"
#include "common/paths.h"
#include "db/fbdm.h"
#include "platform/clock.h"

namespace orvan {

ConfigSwitches ReadConfigSwitches() {
  ConfigSwitches s;
  s.joheungNumber = ReadIniSwitch(QStringLiteral("JoheungNumber"));
  s.peopleLocalOnly = ReadIniSwitch(QStringLiteral("PeopleLocalOnly"));
  s.houseTradeType = ReadIniSwitch(QStringLiteral("HouseTradeType"));
  s.useNewCmsLayout = ReadIniSwitch(QStringLiteral("UseNewCmsLayout"));
  return s;
}

ConfigPages ConfigPagesOf(TFbDM* dm) {
  ConfigPages p;
  // Without a data module or an open database, the pages stay as default-constructed. If the query
  // throws, the error is reported and the defaults are kept, because nothing was assigned yet.
  if (!dm || !dm->db().isOpen()) return p;
  try {
    const TFbDM::InstitutionBanks b = dm->HasInstitutionOfBanks();
    p.bank202224 = b.bank202224;
    p.bank21 = b.bank21;
    p.bank04 = b.bank04;
  } catch (const std::exception& e) {
    ReportError(e);
  }
  return p;
}

// Only these two switches carry a notice; every other key gives an empty text.
QString SwitchNotice(const QString& key) {
  if (key == QLatin1String("JoheungNumber"))
    return QStringLiteral("조흥은행이 제공하는 실명번호 검증 기능의 사용여부는 은행과 협의하여 설정해야 합니다.");
  if (key == QLatin1String("PeopleLocalOnly"))
    return QStringLiteral("국민은행 계좌만 대상으로 작업할지의 여부는 은행과 협의하여 설정해야 합니다.");
  return {};
}

bool SaveConfig(const ConfigPages& pages, const ConfigSwitches& values, const QString& oldPassword,
                const QString& newPassword, const QString& confirmation) {
  // An empty new password leaves the stored password alone and skips both checks. Either mismatch
  // returns before any switch is written.
  if (!newPassword.isEmpty()) {
    if (!CheckProgramPassword(oldPassword)) {
      InfoBox(QStringLiteral("\"기존비밀번호\"가 틀리게 입력되었습니다."));
      return false;
    }
    if (newPassword != confirmation) {
      InfoBox(QStringLiteral("\"새 비밀번호\"와 \"확인 비밀번호\"가 틀리게 입력되었습니다."));
      return false;
    }
    WriteProgramPassword(newPassword);
  }
  // A switch whose bank the customer does not use is never touched.
  if (pages.bank21) {
    WriteIniSwitch(QStringLiteral("JoheungNumber"), values.joheungNumber);
    flags().joheungNumber = values.joheungNumber;
  }
  if (pages.bank04) {
    WriteIniSwitch(QStringLiteral("PeopleLocalOnly"), values.peopleLocalOnly);
    flags().peopleLocalOnly = values.peopleLocalOnly;
  }
  WriteIniSwitch(QStringLiteral("UseNewCmsLayout"), values.useNewCmsLayout);
  // The flags copy is updated along with the ini, so the running program uses the new value at
  // once.
  flags().useNewCmsLayout = values.useNewCmsLayout;
  WriteIniSwitch(QStringLiteral("HouseTradeType"), values.houseTradeType);
  return true;
}

// Local time from the program clock, to the second, in 24-hour form.
QString CurrentTimeText() { return Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QList<QPair<QString, QString>> InformationRows(TFbDM* dm) {
  TEdiConfig c;
  EdiConfigDefaults(c);
  ReadEdiConfig(c);
  int institutions = 0;
  // The count stays 0, shown as not set, when there is no open database or the query fails.
  if (dm && dm->db().isOpen()) {
    QSqlQuery q(dm->db());
    if (q.exec(QStringLiteral("SELECT COUNT(*) FROM KiGwan")) && q.next()) institutions = q.value(0).toInt();
  }
  // The program stamps its version at start; support asks for it first.
  const QString version = QCoreApplication::applicationVersion();
  // Folders are kept relative to the program folder; support wants them whole.
  auto shownDir = [](const QString& stored) {
    QString dir = ResolveEdiDirectory(stored, paths().applicationDir);
    // A trailing slash is dropped unless the folder is that slash alone.
    if (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
    return dir;
  };
  // Joins two settings as "a (b)", for example a port and its speed.
  auto pair = [](const QString& a, const QString& b) -> QString { return a + QStringLiteral(" (") + b + QLatin1Char(')'); };
  return {
      {QStringLiteral("프로그램 버젼"), version.isEmpty() ? ApplicationTitle()
                                                     : ApplicationTitle() + QStringLiteral(" (버전 ") + version + QLatin1Char(')')},
      {QStringLiteral("CorvaneID"), c.LoginID},
      {QStringLiteral("비밀번호"), c.Password.isEmpty() ? QStringLiteral("없음") : QStringLiteral("있음")},
      {QStringLiteral("통신 설정"), pair(c.Port, c.Speed)},
      {QStringLiteral("접속 형태 1"), pair(c.Connect1, c.Phone1)},
      {QStringLiteral("접속 형태 2"), pair(c.Connect2, c.Phone2)},
      {QStringLiteral("송신 경로"), shownDir(c.SendDir)},
      {QStringLiteral("수신 경로"), shownDir(c.RecvDir)},
      {QStringLiteral("프로그램 경로"), paths().applicationDir},
      {QStringLiteral("기관코드 설정"), institutions == 0 ? QStringLiteral("설정되어 있지 않음")
                                                       : QString::number(institutions) + QStringLiteral(" 개 설정되어 있음")},
      {QStringLiteral("현재 시각"), CurrentTimeText()},
  };
}

}  // namespace orvan
