#pragma once
// What the settings and information dialogs show and store, apart from the
// windows: the ini switches with their pages, the password change rules and
// the information rows.
#include <QList>
#include <QPair>
#include <QString>

namespace orvan {

class TFbDM;

// The ini switches of the settings dialog (section General).
struct ConfigSwitches {
  bool joheungNumber = false;
  bool peopleLocalOnly = false;
  bool houseTradeType = false;
  bool useNewCmsLayout = false;
};
ConfigSwitches ReadConfigSwitches();

// The bank pages the customer's institutions call for.
struct ConfigPages {
  bool bank202224 = false;  // "우리은행"
  bool bank21 = false;      // "조흥은행"
  bool bank04 = false;      // "국민은행"
};
ConfigPages ConfigPagesOf(TFbDM* dm);

// The notice a bank switch shows when the user changes it; empty for the
// switches without one.
QString SwitchNotice(const QString& key);

// Stores what the dialog holds: the password when a new one is typed and
// the rules pass, the switches of the pages shown with their process flags.
// False (nothing stored) with the rule's message shown when refused.
bool SaveConfig(const ConfigPages& pages, const ConfigSwitches& values, const QString& oldPassword,
                const QString& newPassword, const QString& confirmation);

// The information dialog's rows, label and value, in order; the clock row
// last, its value CurrentTimeText().
QList<QPair<QString, QString>> InformationRows(TFbDM* dm);
QString CurrentTimeText();

}  // namespace orvan
