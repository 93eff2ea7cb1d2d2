/*
 * Keeps one process-wide list of business descriptors and derives every other view from it.
 * BusinessRegistration objects fill the list while static objects are built. RegisterBusiness
 * rejects a repeated key and re-sorts by key after each insert, so every lookup below returns the
 * first match in key order. SendSteps, ReceiveSteps and AllBusinessEntries flatten the
 * per-business lists and stable-sort them by order or position, so ties keep key order.
 * BusinessesForMenu takes a snapshot on its first call, and the menu and start-panel helpers
 * filter that snapshot with a bit mask.
 */
#include "business/business.h"

#include "db/fbdm.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace orvan {

const QString kOptionKey = QStringLiteral("Software\\Orvan\\Option");
const QString kFirstKey = QStringLiteral("Software\\Orvan\\FIRST");

namespace {

// Filled while the program's static objects are built, so in no fixed
// order: every view below sorts.
std::vector<BusinessDescriptor>& registry() {
  // A function-local static is built on first use, so it exists whichever registration object's
  // constructor runs first.
  static std::vector<BusinessDescriptor> list;
  return list;
}

}  // namespace

BusinessDescriptor BatchBusiness(const QString& key, const QString& name, const QString& part,
                                 const QString& masterTable, const QString& lineTable, const QString& linkColumn) {
  BusinessDescriptor d;
  d.key = key;
  d.name = name;
  d.part = part;
  d.masterTable = masterTable;
  d.lineTable = lineTable;
  d.linkColumn = linkColumn;
  // New batch IDs come from the KeyTable sequence named after the master table itself.
  d.keySequence = masterTable;
  d.stateText = StateText;
  // Both the master and the line table move a sent row from State 1 to State 2.
  d.sentTransitions = {{masterTable, QStringLiteral("State"), {1}, 2}, {lineTable, QStringLiteral("State"), {1}, 2}};
  d.refreshAfterReceive = {masterTable, lineTable};
  return d;
}

BusinessSend ReadyBatches(const QString& key, const QString& name, int order, const QString& checkingStatus,
                          const QString& writingStatus) {
  BusinessSend s;
  s.key = key;
  s.name = name;
  s.order = order;
  s.masterCondition = QStringLiteral("State = ?");
  s.masterValues = {1};
  s.lineCondition = QStringLiteral("State = ?");
  s.lineValues = {1};
  s.checkingStatus = checkingStatus;
  s.writingStatus = writingStatus;
  return s;
}

BusinessReceive ReceiveKind(const QString& id, int order, const QString& checkingText, const QString& processingText,
                            const QString& bankFilter) {
  BusinessReceive r;
  r.id = id;
  r.order = order;
  r.checkingText = checkingText;
  r.processingText = processingText;
  r.bankFilter = bankFilter;
  return r;
}

void RegisterBusiness(BusinessDescriptor descriptor) {
  auto& list = registry();
  for (const BusinessDescriptor& d : list)
    if (d.key == descriptor.key) throw std::logic_error("business registered twice: " + descriptor.key.toStdString());
  list.push_back(std::move(descriptor));
  // push_back and sort move the elements, so pointers returned by the lookups below stay valid
  // only once registration is over.
  std::sort(list.begin(), list.end(),
            [](const BusinessDescriptor& a, const BusinessDescriptor& b) { return a.key < b.key; });
}

const std::vector<BusinessDescriptor>& Businesses() { return registry(); }

const BusinessDescriptor* BusinessByKey(const QString& key) {
  for (const BusinessDescriptor& d : registry())
    if (d.key == key) return &d;
  return nullptr;
}

const BusinessDescriptor* BusinessOfTable(const QString& table) {
  for (const BusinessDescriptor& d : registry())
    if (d.masterTable.compare(table, Qt::CaseInsensitive) == 0 ||
        (!d.lineTable.isEmpty() && d.lineTable.compare(table, Qt::CaseInsensitive) == 0))
      return &d;
  return nullptr;
}

const BusinessDescriptor* BusinessOfPart(const QString& part) {
  // Businesses with no part of their own are never returned, even when part is empty.
  if (part.isEmpty()) return nullptr;
  for (const BusinessDescriptor& d : registry())
    if (d.part == part) return &d;
  return nullptr;
}

const BusinessDescriptor& RegisteredBusiness(const QString& key) {
  const BusinessDescriptor* d = BusinessByKey(key);
  if (!d) throw std::logic_error("business not registered: " + key.toStdString());
  return *d;
}

QString PartOf(const QString& businessKey) { return RegisteredBusiness(businessKey).part; }

std::vector<SendStep> SendSteps() {
  std::vector<SendStep> out;
  for (const BusinessDescriptor& d : registry())
    for (const BusinessSend& s : d.sends) out.push_back({&d, s});
  // A stable sort keeps equal orders in key order, so the step sequence does not depend on
  // registration order.
  std::stable_sort(out.begin(), out.end(), [](const SendStep& a, const SendStep& b) { return a.send.order < b.send.order; });
  return out;
}

std::vector<ReceiveStep> ReceiveSteps() {
  std::vector<ReceiveStep> out;
  for (const BusinessDescriptor& d : registry())
    for (BusinessReceive r : d.receives) {
      // r is a copy, so a kind with no part gets the business's part here without changing the
      // descriptor.
      if (r.part.isEmpty()) r.part = d.part;
      out.push_back({&d, r});
    }
  std::stable_sort(out.begin(), out.end(),
                   [](const ReceiveStep& a, const ReceiveStep& b) { return a.receive.order < b.receive.order; });
  return out;
}

const SentTransition* SentTransitionOf(const QString& table) {
  for (const BusinessDescriptor& d : registry())
    for (const SentTransition& t : d.sentTransitions)
      if (t.table.compare(table, Qt::CaseInsensitive) == 0) return &t;
  return nullptr;
}

QList<BusinessEntry> AllBusinessEntries() {
  QList<BusinessEntry> out;
  for (const BusinessDescriptor& d : registry()) out << d.entries;
  std::stable_sort(out.begin(), out.end(),
                   [](const BusinessEntry& a, const BusinessEntry& b) { return a.position < b.position; });
  return out;
}

const QList<Business>& BusinessesForMenu() {
  // Registration is over once main() runs; the list is taken then.
  static const QList<Business> list = AllBusinessEntries();
  return list;
}

const Business* BusinessByCode(int code) {
  for (const Business& b : BusinessesForMenu())
    if (b.code == code) return &b;
  return nullptr;
}

QList<Business> StartButtonBusinesses(qint32 mask) {
  QList<Business> out;
  for (const Business& b : BusinessesForMenu())
    if ((mask & b.bit) && !b.hotPicture.isEmpty()) out << b;
  return out;
}

// This counts every set bit, whether or not a registered entry uses that bit.
int CountBusinesses(qint32 mask) { return std::popcount(static_cast<quint32>(mask)); }

QRect PlaceStartButton(int n) {
  // Rows hold buttons 0–3, then 4–8, then the rest, each starting at x 20 and stepping 70: n=4
  // gives 70*4-260=20 at y 240, and n=9 gives 70*9-610=20 at y 340.
  if (n <= 3) return QRect(70 * n + 20, 140, 69, 96);
  if (n <= 8) return QRect(70 * n - 260, 240, 69, 96);
  return QRect(70 * n - 610, 340, 69, 96);
}

QRect ExitButtonPlace() { return QRect(440, 400, 100, 80); }

QList<BusinessMenuEntry> BusinessMenuEntries(qint32 mask) {
  QList<BusinessMenuEntry> out;
  if (mask == 0) return out;
  int group = -1;
  for (const Business& b : BusinessesForMenu()) {
    if (!(mask & b.bit)) continue;
    // A later group is set apart, even when nothing stands before it.
    if (group != b.menuGroup) {
      if (b.menuGroup > 0) out << BusinessMenuEntry{BusinessMenuEntry::Separator, {}, 0, {}};
      group = b.menuGroup;
    }
    const BusinessMenuEntry item{BusinessMenuEntry::Item, b.caption, b.code, {}};
    if (b.submenu.isEmpty()) {
      out << item;
      continue;
    }
    // Only adjacent entries with the same submenu caption share a submenu; a later entry with that
    // caption opens another one.
    if (out.isEmpty() || out.last().kind != BusinessMenuEntry::SubMenu || out.last().caption != b.submenu)
      out << BusinessMenuEntry{BusinessMenuEntry::SubMenu, b.submenu, 0, {}};
    out.last().children << item;
  }
  return out;
}

}  // namespace orvan
