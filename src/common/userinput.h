#pragma once
// The three small input dialogs. The dialog itself is the Prompter's; the
// rules of each entry live here so that they hold in every front end.
#include <QString>

#include "common/ctlcommand.h"

namespace orvan {

// An entry for `label`; empty entries are not accepted.
bool AskText(const QString& caption, const QString& label, QString& value);
// The program password; an empty entry passes when none is stored, the third
// wrong entry cancels. A stored password that is damaged, or an ini file
// that cannot be read, is told and passes nothing.
bool ConfirmProgramPassword();
// A verification code of exactly four characters for a management number.
bool AskVerificationCode(const QString& name, const QString& managementNo, QString& value);

// The password of the database server for `where` (its address), when the
// user's ~/.pgpass has none: asked in a masked entry, or on the terminal
// without echo when there are no windows. Empty when cancelled; never kept.
QString AskDatabasePassword(const QString& where);

// orvanctl password reset: a new program password, typed twice on standard
// input, replaces whatever is stored (a damaged one included).
int CtlPassword(CtlContext& ctx);

}  // namespace orvan
