#pragma once
// The businesses a customer may use, each described once by the folder that
// builds it: its institutions' work kind, its batch and line tables, its menu
// entries and start buttons, its steps in send preparation and receive
// processing, and how a send advances its rows. Send preparation, receive
// dispatch, MarkSent, the menus, the start panel and orvanctl read these
// descriptors; nothing else names a business.
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

namespace orvan {

// A menu entry and, with pictures, a start button.
struct BusinessEntry {
  int bit = 0;        // in BusinessMask
  int code = 0;       // selection code of the menus and start buttons
  int position = 0;   // order in the menu and on the start panel
  int menuGroup = 0;  // a later group starts with a separator
  QString caption;
  QString submenu;  // entries with the same submenu caption share one
  QString window;   // key of the window factory; empty: none
  QString hotPicture, normalPicture;  // empty: no start button
};

// One step of send preparation: the ready batches of a master table.
struct BusinessSend {
  QString key;   // the writer's key: "Trans", "Purchase1", ...
  QString name;  // for the messages: "자금이체"
  QString part;  // KiGwan.Part of the batches' institutions; empty: the business's
  int order = 0;
  QString masterCondition;  // SQL with '?' placeholders
  QVariantList masterValues;
  QString lineCondition;
  QVariantList lineValues;
  QStringList lineColumns;  // what the writer reads of a line; empty: every column
  QString checkingStatus, writingStatus;
  bool locatesBank = false;  // its batches count for "생성된 송신 파일이 없습니다."
};

// One kind of received file: which institution rows name the files, and
// the statuses shown while they are read.
struct BusinessReceive {
  QString id;  // "transfer", "cms", ... the form registry keys its layouts by it
  int order = 0;
  QString bankFilter = QStringLiteral("FF");  // "FF" every bank
  QString checkingText, processingText;
  bool consentNames = false;  // files named by TREGISTERIN instead of RecvName
  QString part;               // KiGwan.Part of the naming rows; empty: the business's
  // A file of a fixed name read with this kind (as of the bank given), ahead
  // of those the institutions name.
  QString fixedName, fixedNameBank;
  bool readsBankVersion = false;  // the reader needs BankCode.SENDVERSION of the bank
};

// How a successful send advances a row it carried.
struct SentTransition {
  QString table;
  QString column;
  QVariantList from;     // the states a row must still be in
  QVariant to;           // the state it goes to; invalid: one more
};

struct BusinessDescriptor {
  QString key;   // "transfer"
  QString name;  // "자금이체"
  QString part;  // KiGwan.Part of its institutions; empty: none of its own
  QString masterTable, lineTable, linkColumn;
  QString keySequence;  // KeyTable name for new batch IDs
  QString (*stateText)(int) = nullptr;
  QList<BusinessEntry> entries;
  QList<BusinessSend> sends;
  QList<BusinessReceive> receives;
  QList<SentTransition> sentTransitions;
  // Table objects read again once a received file of the business was applied.
  QStringList refreshAfterReceive;
};

// The parts every batch business shares: a batch table and its lines, whose
// State texts are those of the data module, sent rows 1 -> 2, and both
// tables read again after a receive.
BusinessDescriptor BatchBusiness(const QString& key, const QString& name, const QString& part,
                                 const QString& masterTable, const QString& lineTable, const QString& linkColumn);
// Its ready batches (State 1) with their ready lines.
BusinessSend ReadyBatches(const QString& key, const QString& name, int order, const QString& checkingStatus,
                          const QString& writingStatus);
BusinessReceive ReceiveKind(const QString& id, int order, const QString& checkingText, const QString& processingText,
                            const QString& bankFilter = QStringLiteral("FF"));

// Called by a business folder's registration object.
void RegisterBusiness(BusinessDescriptor descriptor);

// A business folder defines one of these at namespace scope.
struct BusinessRegistration {
  explicit BusinessRegistration(BusinessDescriptor (*describe)()) { RegisterBusiness(describe()); }
};

// Every registered business, by key.
const std::vector<BusinessDescriptor>& Businesses();
const BusinessDescriptor* BusinessByKey(const QString& key);
// The same for a business the program cannot run without: throws when the
// key names none (a build that left its folder out).
const BusinessDescriptor& RegisteredBusiness(const QString& key);
// The business whose master or line table that is (case-insensitive).
const BusinessDescriptor* BusinessOfTable(const QString& table);
const BusinessDescriptor* BusinessOfPart(const QString& part);
// The KiGwan.Part of a business; throws when it is not registered.
QString PartOf(const QString& businessKey);

// The send steps in processing order, each with its business.
struct SendStep {
  const BusinessDescriptor* business;
  BusinessSend send;
};
std::vector<SendStep> SendSteps();

struct ReceiveStep {
  const BusinessDescriptor* business;
  BusinessReceive receive;
};
std::vector<ReceiveStep> ReceiveSteps();

// How MarkSent advances a table's rows; null for a table no send carries.
const SentTransition* SentTransitionOf(const QString& table);

// The menu entries and start buttons of every business, in position order.
QList<BusinessEntry> AllBusinessEntries();

// The entries a customer may use, in selection-code order of the menu.
using Business = BusinessEntry;
const QList<Business>& BusinessesForMenu();
const Business* BusinessByCode(int code);

// The start-button businesses of a mask, in button order.
QList<Business> StartButtonBusinesses(qint32 mask);
int CountBusinesses(qint32 mask);  // set bits among the 32

// Geometry of start button n (from 0) and of the exit button.
QRect PlaceStartButton(int n);
QRect ExitButtonPlace();

// One entry of the business menu as BuildBusinessMenus lays it out.
struct BusinessMenuEntry {
  enum Kind { Item, Separator, SubMenu } kind = Item;
  QString caption;
  int code = 0;                       // Item
  QList<BusinessMenuEntry> children;  // SubMenu
};
// The entries inserted before the menu's own separator and "종  료".
QList<BusinessMenuEntry> BusinessMenuEntries(qint32 mask);

// BusinessMask in the registry: Software\Orvan\Option, value VALUE.
extern const QString kOptionKey;
extern const QString kFirstKey;

}  // namespace orvan
