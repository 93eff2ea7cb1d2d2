/*
 * Runs the data-management commands for the main window and for orvanctl. RunMaintCommand takes
 * the work lock (except for sending a single file), refuses a database on a server, then runs one
 * operation. Every branch catches exceptions, reports them and shows its completion text only on
 * success. The backup, restore, reorganise and database-send branches reopen the data module
 * afterwards, whatever the outcome. DataModuleHolder lets the swap code close the data module and
 * reopen it around a file replacement. The Ctl functions check their arguments and the same
 * preconditions, call the same operations without questions, and return 0 on success, 1 on failure
 * and 2 on bad usage.
 */
#include "maint/maintcommands.h"

#include <QDir>
#include <QFileInfo>

#include "comm/edilib.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/userinput.h"
#include "common/wait.h"
#include "common/worklock.h"
#include "db/dbinit.h"
#include "db/engine.h"
#include "db/fbdm.h"
#include "maint/backup.h"
#include "maint/support.h"
#include "platform/prompter.h"

namespace orvan {
namespace {

// Whatever happened, the program goes on with its database open.
void reopen(TFbDM& dm, bool ensureKeys) {
  // The wait box is closed even when opening throws, because the catch only reports and falls
  // through to CloseWait.
  ShowWait(QStringLiteral("자료를 열고 있습니다."));
  try {
    // A database the command left open is not opened again; the tables are reopened either way.
    // Only a restore asks for the key table to be ensured.
    if (!dm.db().isOpen()) OpenAndUpgradeDatabase(dm, paths().dataDir);
    dm.ReopenAllTables();
    if (ensureKeys) dm.keyGen().EnsureKeyTable();
  } catch (const std::exception& e) {
    ReportError(e);
  }
  CloseWait();
}

// Returns ok unchanged so each branch can return this call directly.
bool finish(bool ok, const QString& completion) {
  if (ok) InfoBox(completion);
  return ok;
}

bool sent(bool ok) {
  // A package that did not go out says why, instead of ending in silence.
  if (!ok && LastEdiOperation() != kEdiNone) WarnBox(EdiResultMessage());
  return ok;
}

bool backupCommand(TFbDM& dm, const QString& folder) {
  bool ok = false;
  try {
    // && short-circuits: a failed backup skips the open, and reopen below still leaves the program
    // with its database open.
    ok = BackupDatabase(paths().dataDir, folder) && OpenAndUpgradeDatabase(dm, paths().dataDir);
  } catch (const std::exception& e) {
    ReportError(e);
  }
  reopen(dm, false);
  return finish(ok, QStringLiteral("자료 받기가 완료되었습니다."));
}

}  // namespace

// Tables are flushed before the close so their pending changes are in the file that is copied or
// replaced.
void DataModuleHolder::close() {
  dm_.FlushAllTables();
  dm_.CloseDatabase();
}

bool DataModuleHolder::openAndUpgrade(const QString& dataDir) { return OpenAndUpgradeDatabase(dm_, dataDir); }

bool ConfirmSupportSend() {
  ClearEdiResult();  // a failure told afterwards is this send's own
  // The program password is asked only after the user answers yes.
  return AskYesNo(QStringLiteral("이 기능은 장애 발생시 Corvane에 자료를 송신하는 기능이므로\rCorvane의 요청이 있을 경우에만 "
                                 "사용하십시오.\r\r계속 진행하시겠습니까 ?")) &&
         ConfirmProgramPassword();
}

bool RunMaintCommand(MaintCommand command, TFbDM& dm, const QString& argument) {
  DataModuleHolder holder(dm);
  const QString dataDir = paths().dataDir;
  // An exchange beside a backup, restore or reorganise would see its work
  // copied away or thrown away by the swap.
  WorkLock lock(command == MaintCommand::Restore      ? QStringLiteral("자료 복구")
                : command == MaintCommand::Reorganise ? QStringLiteral("자료 재정리")
                                                      : QStringLiteral("자료 백업"));
  // Sending one file touches no database, so it goes ahead without the lock. Every other command
  // gives up when another operation holds it.
  if (command != MaintCommand::SendFile) {
    QString holderText;
    if (!lock.tryLock(&holderText)) {
      WarnBox(WorkLockBusyText(holderText) + QStringLiteral(".\r\r끝난 뒤에 다시 하십시오."));
      return false;
    }
  }
  // The file operations below work on the database file of this PC; an
  // office database on a server is backed up and restored on the server.
  if (IsPostgres(dm.db())) {
    ErrorBox(QStringLiteral("자료가 데이터베이스 서버에 있습니다.\r\r백업, 복구, 재정리와 자료 송신은 서버 관리자가 "
                            "서버에서 (pg_dump, pg_restore) 하십시오."));
    return false;
  }
  switch (command) {
    case MaintCommand::Backup: return backupCommand(dm, argument);
    case MaintCommand::Restore: {
      bool ok = false;
      try {
        ok = RestoreDatabase(dataDir, holder, argument);
      } catch (const std::exception& e) {
        ReportError(e);
      }
      reopen(dm, true);
      return finish(ok, QStringLiteral("자료 복구가 완료되었습니다."));
    }
    case MaintCommand::Reorganise: {
      // The result of this optional backup is ignored: a failed or declined backup does not stop
      // the reorganise.
      if (prompter().message(MsgKind::Question, QStringLiteral("자료백업"),
                             QStringLiteral("현재 자료를 백업 받으시겠습니까?"), Yes | No, Yes) == Yes)
        backupCommand(dm, {});
      bool ok = false;
      try {
        ok = ReorganiseDatabase(dataDir, holder);
      } catch (const std::exception& e) {
        ReportError(e);
      }
      reopen(dm, false);
      return finish(ok, QStringLiteral("자료 재정리가 완료되었습니다."));
    }
    case MaintCommand::SendDatabase: {
      if (!ConfirmSupportSend()) return false;
      bool ok = false;
      try {
        ok = sent(SendDatabaseToSupport(dataDir));
      } catch (const std::exception& e) {
        ReportError(e);
      }
      reopen(dm, false);
      return finish(ok, QStringLiteral("DB 자료 보내기가 완료되었습니다.\r\r고객센터로 연락하여 주십시오."));
    }
    case MaintCommand::SendFile: {
      if (!ConfirmSupportSend()) return false;
      bool ok = false;
      try {
        ok = sent(SendFileToSupport(argument));
      } catch (const std::exception& e) {
        ReportError(e);
      }
      // A file send leaves the database as it was, so only the wait box is closed, not the tables
      // reopened.
      CloseWait();
      return finish(ok, QStringLiteral("파일 보내기가 완료되었습니다.\r\r고객센터로 연락하여 주십시오."));
    }
  }
  // Reached only for a value outside the enum.
  return false;
}

namespace {

int usage(CtlContext& ctx, const char* text) {
  ctx.err << "usage: orvanctl " << text << '\n';
  // Exit code 2 tells a usage error apart from a failed operation (1).
  return 2;
}

// The commands below work on this PC's database file, not on a server's.
bool refusedOnServer(CtlContext& ctx) {
  // An empty choice means the database is this PC's file.
  if (ChosenDatabase().isEmpty()) return false;
  ctx.err << "orvanctl: 자료가 데이터베이스 서버에 있습니다: 백업, 복구, 재정리는 서버에서 (pg_dump, pg_restore) 하십시오.\n";
  return true;
}

}  // namespace

int CtlBackup(CtlContext& ctx) {
  if (ctx.args.size() > 1) return usage(ctx, "backup [FOLDER]");
  if (refusedOnServer(ctx)) return 1;
  // Without an argument the backup goes into the program folder. A relative folder is made
  // absolute so the printed path is whole.
  const QString folder = ctx.args.isEmpty() ? paths().applicationDir : QDir(ctx.args.first()).absolutePath();
  if (!BackupDatabase(paths().dataDir, folder)) return 1;
  CloseWait();
  ctx.out << WithSeparator(folder) << BackupFileName() << '\n';
  return 0;
}

int CtlRestore(CtlContext& ctx) {
  if (ctx.args.size() != 1) return usage(ctx, "restore FILE");
  if (refusedOnServer(ctx)) return 1;
  // Checked before any data module is built, so a missing blank archive fails without touching the
  // database.
  if (!QFileInfo::exists(BlankDatabaseArchivePath())) {
    ctx.err << "orvanctl restore: " << BlankDatabaseArchivePath() << " is missing\n";
    return 1;
  }
  TFbDM dm(paths().dataDir);
  DataModuleHolder holder(dm);
  const bool ok = RestoreDatabase(paths().dataDir, holder, QFileInfo(ctx.args.first()).absoluteFilePath());
  CloseWait();
  // The key table is ensured only after a successful restore, as the menu's reopen(dm, true) does.
  if (ok) dm.keyGen().EnsureKeyTable();
  return ok ? 0 : 1;
}

int CtlReorganise(CtlContext& ctx) {
  if (!ctx.args.isEmpty()) return usage(ctx, "reorganise");
  if (refusedOnServer(ctx)) return 1;
  if (!QFileInfo::exists(BlankDatabaseArchivePath())) {
    ctx.err << "orvanctl reorganise: " << BlankDatabaseArchivePath() << " is missing\n";
    return 1;
  }
  TFbDM dm(paths().dataDir);
  DataModuleHolder holder(dm);
  const bool ok = ReorganiseDatabase(paths().dataDir, holder);
  CloseWait();
  return ok ? 0 : 1;
}

}  // namespace orvan
