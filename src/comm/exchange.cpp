#include "comm/exchange.h"

#include "business/business.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include "common/files.h"
#include "common/messages.h"
#include "common/paths.h"
#include "comm/checksenddate.h"
#include "comm/ediconfig.h"
#include "comm/edilib.h"
#include "comm/sendjournal.h"
#include "db/fbdm.h"
#include "db/schema.h"
#include "db/sqlstatement.h"
#include "platform/clock.h"

namespace orvan {
namespace {

// A receive that failed: where the library said why, the reason stands for
// itself; its result code alone (-10 stands for a refused login as well as
// for received data that could not be stored) would name the wrong cause.
QString receiveFailureText() {
  return LastEdiReason().trimmed().isEmpty() ? EdiResultMessage() : QStringLiteral("수신 실패.");
}

void reportLeftover(TEdiReport& report, const MovedLeftover& l) {
  report.ShowRecvInfoRemark({QStringLiteral("미처리 수신 파일"), l.name, kRecvInfoNotProcessed, -1},
                            l.parkedBefore ? QStringLiteral("처리하지 못해 Old 폴더에 보관중: %1 - 확인하여 주십시오.")
                                                 .arg(l.archivedAs)
                                           : QStringLiteral("Old 폴더로 옮김: %1").arg(l.archivedAs));
}

const QString kParkedSuffix = QStringLiteral(".unprocessed");

}  // namespace

QString EdiModeCaption(int mode) {
  switch (mode) {
    case kModeSend:
      return QStringLiteral("송신");
    case kModeReceive:
      return QStringLiteral("수신");
    case kModeSendReceive:
      return QStringLiteral("송수신");
    case kModeReReceive:
      return QStringLiteral("재수신");
    default:
      return {};
  }
}

QList<UnconsentedLine> FindUnconsentedLines(const QSqlDatabase& db) {
  // Each column on its own: joined texts would let one consent's account
  // end and payer number begin anywhere, and match lines it does not cover.
  // A missing value counts as empty, so a line without a payer number is
  // still compared rather than dropped.
  QString sql = QStringLiteral(
      "SELECT b.CorCode, a.BankId, a.BankNo, a.NapbuNo FROM TranSub a, Trans b"
      " WHERE b.State = ? AND a.State = ? AND b.CodeA = ? AND b.ID = a.TransID");
  QVariantList values{1, 1, QStringLiteral("B")};
  if (TableExists(db, QStringLiteral("TongRegister"))) {
    sql += QStringLiteral(
        " AND NOT EXISTS (SELECT 1 FROM TongRegister t WHERE t.Status = ?"
        " AND COALESCE(t.Giganid, '') = COALESCE(b.CorCode, '') AND COALESCE(t.Bankcd, '') = COALESCE(a.BankId, '')"
        " AND COALESCE(t.DisplayBankno, '') = COALESCE(a.BankNo, '')"
        " AND COALESCE(t.NapbuNO, '') = COALESCE(a.NapbuNo, ''))");
    values << 2;
  }
  sql += QStringLiteral(" ORDER BY b.ID, a.ID");
  QList<UnconsentedLine> out;
  QSqlQuery q = ExecSql(db, sql, values);
  while (q.next())
    out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
  return out;
}

TransferDateCheck RunTransferDateChecks(const QSqlDatabase& db, QString* error) {
  const BusinessDescriptor* transfers = BusinessByKey(QStringLiteral("transfer"));
  if (!transfers) return TransferDateCheck::Passed;  // a program without fund transfers
  TCheckSendDate check;
  if (!check.Init(db, transfers->masterTable, QStringLiteral("BankID"), QStringLiteral("TrsDate"))) {
    if (error) *error = QStringLiteral("데이터베이스가 열려 있지 않습니다.");
    return TransferDateCheck::Failed;
  }
  try {
    if (!check.ConfirmDateRange(transfers->name)) return TransferDateCheck::DateRange;
    if (!check.ConfirmSameDay()) return TransferDateCheck::SameDay;
  } catch (const DbError& e) {
    if (error) *error = e.text();
    return TransferDateCheck::Failed;
  }
  return TransferDateCheck::Passed;
}

TEdiSession::TEdiSession(TFbDM& dm, TEdiReport& report, int mode, bool testMode)
    : Mode(mode),
      Caption(EdiModeCaption(mode)),
      TestMode(testMode),
      StartTime(Now()),
      dm_(dm),
      report_(report),
      prep_(dm, report) {
  AskUncertainSend = [](const QString& text) {
    return prompter().message(MsgKind::Warning, QStringLiteral("송신 확인"), text, Yes | No | Cancel, Cancel);
  };
  AskTestMode = [] {
    return AskYesNo(QStringLiteral("이 프로그램은 장애처리용으로 실행되었습니다.\r\rEDI 망에 접속하지 않고 처리를 "
                                   "진행하시겠습니까?\r"),
                    false);
  };
}

bool TEdiSession::CheckTransferDates() {
  QString error;
  switch (RunTransferDateChecks(dm_.db(), &error)) {
    case TransferDateCheck::Failed:
      report_.ShowError(QStringLiteral("이체일자를 확인할 수 없습니다: ") + error);
      return false;
    case TransferDateCheck::DateRange:
      report_.ShowError(QStringLiteral("이체일자 범위를 초과한 자료가 있습니다."));
      return false;
    case TransferDateCheck::SameDay:
      report_.ShowError(QStringLiteral("동일한 이체일로 송신된 이체자료가 있습니다."));
      return false;
    case TransferDateCheck::Passed:
      break;
  }
  return true;
}

bool TEdiSession::PrepareSendFiles() {
  listParkedFiles();
  if (!settleInFlightSends()) return false;
  return prep_.PrepareSendFiles();
}

// A send whose outcome was never recorded (the program stopped between
// handing it over and marking its rows) must not go out again unseen.
bool TEdiSession::settleInFlightSends() {
  try {
    SendJournal journal(dm_);
    const SendJournal::Settled settled = journal.Settle(TransportLogPath());
    for (const InFlightSend& s : settled.delivered) archiveStagedCopies(s);
    const QList<InFlightSend>& unknown = settled.unknown;
    if (unknown.isEmpty()) return true;
    QStringList lines;
    for (const InFlightSend& s : unknown) lines << QStringLiteral("  ") + s.describe();
    const Button answer = AskUncertainSend(
        QStringLiteral("이전 송신이 끝나기 전에 프로그램이 중단되어, 아래 자료가 이미 은행에 전달되었는지 알 수 "
                       "없습니다.\r\n\r\n") +
        lines.join(QStringLiteral("\r\n")) +
        QStringLiteral("\r\n\r\n예(Y) : 전달되지 않은 것으로 보고 다시 송신합니다.\r\n아니오(N) : 전달된 것으로 "
                       "기록하고 다시 송신하지 않습니다.\r\n취소 : 송신을 중단합니다."));
    for (const InFlightSend& s : unknown) {
      if (answer == Yes)
        journal.Abandon(s.id);
      else if (answer == No && !journal.Complete(s.id, s.rows))
        return false;
      else if (answer == No)
        archiveStagedCopies(s);
    }
    if (answer == Yes || answer == No) return true;
    report_.ShowError(QStringLiteral("이전 송신이 은행에 전달되었는지 알 수 없어 송신을 중단했습니다."));
    return false;
  } catch (const DbError& e) {
    report_.ShowError(QStringLiteral("송신 기록을 읽을 수 없습니다: ") + e.text());
    return false;
  }
}

bool TEdiSession::stageSendFiles() {
  const QString staging = paths().sendTempDir;
  QDir().mkpath(staging);
  return ClearFolder(staging) && CopyFiles(paths().sendDir, staging, QStringLiteral("*.*"), false, false);
}

// The copies of what was sent go to Send/Old under their names; an earlier
// copy of the same name stays, the new one takes a further suffix.
void TEdiSession::archiveSentFiles() {
  const QString staging = paths().sendTempDir;
  QStringList names;
  ListFiles(staging, QStringLiteral("*.*"), names);
  for (const QString& name : names) {
    QString error;
    if (ArchiveFile(staging + name, paths().sendDir + QStringLiteral("Old/"), name, {}, true, &error).isEmpty())
      report_.ShowError(QStringLiteral("%1: Old 디렉토리에 보관하지 못했습니다 (%2)").arg(name, error));
  }
}

// The staged copies of a send that went out before the program stopped are
// still in the staging folder; they are the record of what the bank got.
void TEdiSession::archiveStagedCopies(const InFlightSend& send) {
  const QString staging = paths().sendTempDir;
  for (const JournalFile& f : send.files) {
    if (!QFileInfo(staging + f.name).isFile()) continue;
    QString error;
    if (ArchiveFile(staging + f.name, paths().sendDir + QStringLiteral("Old/"), f.name, {}, true, &error).isEmpty())
      report_.ShowError(QStringLiteral("%1: Old 디렉토리에 보관하지 못했습니다 (%2)").arg(f.name, error));
  }
}

// Files still in the receive directory were fetched by an earlier exchange
// that stopped before processing them: they are processed now, before the
// next fetch can mix with them. What the processing refuses is moved aside
// (never deleted) and reported by every exchange from then on.
bool TEdiSession::moveReceiveLeftovers() {
  const QString recv = paths().recvDir;
  QStringList names;
  if (ListFiles(recv, QStringLiteral("*.*"), names) > 0 && HasReceiveProcessor()) {
    report_.ShowStatus(QStringLiteral("이전 수신에서 처리되지 않은 파일을 처리합니다."));
    const int before = int(names.size());
    const bool processed = RunReceiveProcessor(dm_, report_);
    names.clear();
    ListFiles(recv, QStringLiteral("*.*"), names);
    appliedLeftovers_ = appliedLeftovers_ || (processed && names.size() < before);
  }
  const QString old = recv + QStringLiteral("Old/");
  if (!names.isEmpty()) QDir().mkpath(old);
  SendJournal journal(dm_);
  for (const QString& name : names) {
    // Marked apart from the archive of processed files when nothing of it
    // has reached the database; a file applied by a run that stopped before
    // archiving it is archived as processed.
    QByteArray fp;
    bool applied = false;
    try {
      QFile f(recv + name);
      if (f.open(QIODevice::ReadOnly)) fp = SendJournal::Fingerprint(f.readAll());
      applied = !fp.isEmpty() && journal.WasApplied(fp);
    } catch (const DbError&) {
      applied = false;
    }
    QString error;
    const QString archived =
        ArchiveFile(recv + name, old, name + QLatin1Char('_') + Now().toString(QStringLiteral("yyyyMMddHHmmss")),
                    applied ? QString() : kParkedSuffix, true, &error);
    if (applied && !archived.isEmpty()) {
      try {
        journal.Forget(fp);
      } catch (const DbError&) {
      }
    }
    if (archived.isEmpty()) {
      ReportError(QStringLiteral("%1 파일을 %2 에 보관할 수 없습니다. (%3)").arg(recv + name, old, error));
      return false;
    }
    leftovers_.append({name, archived});
    reportLeftover(report_, leftovers_.last());
  }
  listParkedFiles();
  return true;
}

// The files parked by earlier exchanges, once per exchange.
void TEdiSession::listParkedFiles() {
  if (parkedListed_ || !ListsParkedFiles) return;
  parkedListed_ = true;
  const QString old = paths().recvDir + QStringLiteral("Old/");
  for (const QString& n : QDir(old).entryList({QLatin1Char('*') + kParkedSuffix}, QDir::Files, QDir::Name)) {
    bool listed = false;
    for (const MovedLeftover& l : leftovers_) listed = listed || l.archivedAs == n;
    if (listed) continue;
    // The name it came under: before the time stamp the move added.
    const QString name = n.left(n.size() - kParkedSuffix.size()).section(QLatin1Char('_'), 0, -2);
    leftovers_.append({name.isEmpty() ? n : name, n, true});
    reportLeftover(report_, leftovers_.last());
  }
}

int TEdiSession::parkedFiles() const {
  int n = 0;
  for (const MovedLeftover& l : leftovers_) n += l.archivedAs.endsWith(kParkedSuffix) ? 1 : 0;
  return n;
}

bool TEdiSession::Communicate() {
  sent_ = sendRecorded_ = false;
  const bool sends = Mode == kModeSend || Mode == kModeSendReceive;
  auto stopped = [&] {
    report_.ShowError(Caption + QStringLiteral(" 실패."));
    return false;
  };
  if (!ApplyEdiConfig() || !stageSendFiles()) return stopped();
  if (Mode != kModeSend && !TestMode && !moveReceiveLeftovers()) return stopped();
  listParkedFiles();
  report_.ShowStatus(Caption + QStringLiteral(" 처리중입니다."));

  // Recorded before the library is called: a stop from here on is settled
  // at the next send instead of sending the same batches again.
  journalId_ = 0;
  if (sends && !prep_.written().isEmpty()) {
    try {
      journalId_ = SendJournal(dm_).Begin(paths().sendTempDir, prep_.written(), prep_.writtenByFile());
    } catch (const DbError& e) {
      report_.ShowError(QStringLiteral("송신 기록을 남길 수 없습니다: ") + e.text());
      return stopped();
    }
  }

  bool s = false;
  bool r = false;
  switch (Mode) {
    case kModeSend:
      s = (TestMode && AskTestMode()) || EdiSend();
      break;
    case kModeReceive:
    case kModeReReceive:
      if (TestMode && AskTestMode()) {
        r = true;
      } else {
        if (TestMode && !moveReceiveLeftovers()) return stopped();
        r = Mode == kModeReceive ? EdiReceive() : EdiReReceive();
      }
      break;
    case kModeSendReceive:
      if (!moveReceiveLeftovers()) return stopped();
      EdiSendReceive(s, r);
      break;
    default:
      return false;
  }

  if (sends) {
    if (s) {
      sent_ = true;
      archiveSentFiles();
      recordSent();
    } else {
      if (journalId_) settleFailedSend();
      report_.ShowFailure(Caption + QStringLiteral(" 실패."), LastEdiReason());
    }
  }
  if (Mode == kModeReceive || Mode == kModeReReceive) {
    if (r) r = CountFiles(paths().recvDir) > 0;
    if (!r) {
      if (TestMode)
        report_.ShowStatus(QStringLiteral("수신 처리할 파일이 없습니다."));
      else if (LastEdiResult() < 0)
        report_.ShowFailure(receiveFailureText(), LastEdiReason());
      else
        report_.ShowStatus(EdiResultMessage());
    }
  }
  // The send went out but the receive did not: say so beside the success.
  if (Mode == kModeSendReceive && s && sendRecorded_ && !r)
    report_.ShowFailure(Caption + QStringLiteral(" 성공. 수신: ") + receiveFailureText(), LastEdiReason());
  return Mode == kModeSend ? false : r;
}

// A send that failed on the way may have delivered its first files: those
// are marked sent (they must not go out again), the rest stay waiting. One
// the log cannot account for is left for the question of the next send.
void TEdiSession::settleFailedSend() {
  try {
    SendJournal journal(dm_);
    const SendJournal::Settled settled = journal.SettleFailed(journalId_, TransportLogPath());
    for (const InFlightSend& s : settled.delivered) {
      archiveStagedCopies(s);
      QStringList names;
      for (const JournalFile& f : s.files) names << f.name;
      report_.ShowError(QStringLiteral("전달된 파일은 송신된 것으로 기록했습니다: %1").arg(names.join(QStringLiteral(", "))));
    }
    for (const InFlightSend& s : settled.unknown)
      report_.ShowError(QStringLiteral("은행에 전달되었는지 알 수 없는 송신이 있습니다: %1").arg(s.describe()));
  } catch (const DbError&) {
    // Left in flight: the next send settles it from the transport log.
  }
}

void TEdiSession::recordSent() {
  report_.ShowStatus(QStringLiteral("송신 상태를 기록합니다."));
  sendRecorded_ = journalId_ ? SendJournal(dm_).Complete(journalId_, prep_.written()) : dm_.MarkSent(prep_.written());
  if (sendRecorded_)
    report_.ShowStatus(Caption + QStringLiteral(" 성공."));
  else
    report_.ShowError(QStringLiteral("송신상태를 기록할 수 없습니다."));
}

void TEdiSession::ReportMovedLeftovers() {
  for (const MovedLeftover& l : leftovers_) reportLeftover(report_, l);
}

bool TEdiSession::ProcessReceivedFiles(bool relistLeftovers) {
  if (relistLeftovers) ReportMovedLeftovers();
  const bool ok = RunReceiveProcessor(dm_, report_);
  ListUnknownReceivedFiles();
  return ok;
}

void TEdiSession::ListUnknownReceivedFiles() {
  QStringList names;
  ListFiles(paths().recvDir, QStringLiteral("*.*"), names);
  for (const QString& name : names) {
    const QString upper = name.toUpper();
    if (upper == QLatin1String("FB790")) continue;
    QSqlQuery q =
        ExecSql(dm_.db(), QStringLiteral("SELECT COUNT(*) FROM KiGwan WHERE UPPER(RTRIM(RecvName)) = ?"), {upper});
    if (q.next() && q.value(0).toInt() == 0) report_.ShowRecvInfo({RecvInfoInstitution({}), name, -1, -1});
  }
}

}  // namespace orvan
