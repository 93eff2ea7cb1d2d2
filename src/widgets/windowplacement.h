#pragma once
// Windows that open over the one they belong to: every dialog and every
// window that runs modally opens, the first time it shows, centred on its
// parent's window (a window without a parent: on the active window; with
// neither shown: on the screen), kept within that screen. The program installs it once; Qt places only real
// QDialogs with a parent itself, and the lines windows are neither.
class QRect;
class QWidget;

namespace orvan {

void InstallWindowPlacement();
// Where `window` goes over `over`: centred, then pulled inside `screen`.
QRect CentredWithin(const QRect& window, const QRect& over, const QRect& screen);

}  // namespace orvan
