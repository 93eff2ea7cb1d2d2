#pragma once
// The program's message boxes, captioned with the application title. Boxes
// close the wait window first; questions hide it and show it again after.
#include <QString>
#include <exception>

#include "platform/prompter.h"

namespace orvan {

QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

void PlainBox(const QString& text);  // no icon
void InfoBox(const QString& text);
void WarnBox(const QString& text);
void ErrorBox(const QString& text);
// True on Yes; No is preselected unless yesDefault.
bool AskYesNo(const QString& text, bool yesDefault = false);
// The pressed button of the set, defaultButton preselected.
Button AskButtons(const QString& text, Buttons buttons, Button defaultButton);

// The application's error handler: shows a failure that ended an operation.
void ReportError(const std::exception& e);
void ReportError(const QString& text);

// A failure of the database, a file or a stream that ended `step` of a
// window action: shown with the step and written to the log as an error.
void ReportFailedStep(const QString& step, const std::exception& e);
// Runs one step of a window action. A failure never leaves the handler: it
// is reported with the step and false returned; what the step changed is
// left to its own transaction to undo.
template <class Action>
bool RunStep(const QString& step, Action&& action) {
  try {
    action();
    return true;
  } catch (const std::exception& e) {
    ReportFailedStep(step, e);
    return false;
  }
}

}  // namespace orvan
