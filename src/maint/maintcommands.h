#pragma once
// The five commands of the "자료관리" menu as the main window runs them:
// the questions before, the operation, the database opened again in every
// outcome and the completion text only on success. orvanctl runs the same
// operations without the questions.
#include <QString>

#include "common/ctlcommand.h"
#include "maint/dbarchive.h"

namespace orvan {

class TFbDM;

// The data module as the holder of the live database.
class DataModuleHolder : public DatabaseHolder {
 public:
  explicit DataModuleHolder(TFbDM& dm) : dm_(dm) {}
  void close() override;
  bool openAndUpgrade(const QString& dataDir) override;

 private:
  TFbDM& dm_;
};

enum class MaintCommand { Backup, Restore, Reorganise, SendDatabase, SendFile };

// True when the command completed (its completion text was shown). The
// argument stands for the user's choice of folder (backup) or file
// (restore, send file); empty asks.
bool RunMaintCommand(MaintCommand command, TFbDM& dm, const QString& argument = {});

// The question and the program password that guard both support sends.
bool ConfirmSupportSend();

// orvanctl backup [FOLDER], restore FILE, reorganise
int CtlBackup(CtlContext& ctx);
int CtlRestore(CtlContext& ctx);
int CtlReorganise(CtlContext& ctx);

}  // namespace orvan
