/*
 * Keeps two process-wide lists of send and received forms, filled by registration calls during
 * static initialisation. Each list stays sorted by business (or kind), then by order, so lookups
 * that walk it return the first form whose conditions all hold. SendFormOfBlock works backwards
 * from a sent start record. It parses the record with each fitting start layout, builds a bank row
 * and switch set from that form's own conditions, and asks SendFormFor whether that form would be
 * chosen. RegisterOwnAnswerForm registers a send half and a received half under one name.
 */
#include "forms/forms.h"

#include <algorithm>
#include <stdexcept>

namespace orvan {

namespace {

// Filled while the program's static objects are built, in no fixed order:
// every registration keeps the lists sorted.
std::vector<SendForm>& sendForms() {
  // A function-local static is built on first call, so registrations from static objects in other
  // files find the list ready whatever their order.
  static std::vector<SendForm> list;
  return list;
}

std::vector<ReceivedForm>& receivedForms() {
  static std::vector<ReceivedForm> list;
  return list;
}

template <typename Form>
void insertSorted(std::vector<Form>& list, Form form, QString Form::*group) {
  // A duplicate name throws std::logic_error; raised during static initialisation, it is uncaught
  // and terminates the program.
  for (const Form& f : list)
    if (f.name == form.name) throw std::logic_error("form registered twice: " + form.name.toStdString());
  list.push_back(std::move(form));
  // Sorting again after every push keeps the list ordered; stable_sort keeps forms with equal
  // group and order in registration order.
  std::stable_sort(list.begin(), list.end(), [group](const Form& a, const Form& b) {
    return a.*group != b.*group ? a.*group < b.*group : a.order < b.order;
  });
}

bool switchesOn(const std::vector<IniSwitch>& switches, const StartupFlags& flags) {
  // An empty switch list always holds.
  for (IniSwitch s : switches)
    if (!(flags.*s)) return false;
  return true;
}

bool flagSet(const QVariantHash& row, const QString& column) {
  // Column names match case-insensitively; a column missing from the row counts as unset.
  for (auto i = row.constBegin(); i != row.constEnd(); ++i)
    if (i.key().compare(column, Qt::CaseInsensitive) == 0) return i.value().toBool();
  return false;
}

}  // namespace

std::vector<const RecordLayout*> FormRecords::all() const {
  std::vector<const RecordLayout*> out;
  // A layout listed under several kinds appears once, at its first position in start, data, end
  // order.
  for (const auto* list : {&start, &data, &end})
    for (const RecordLayout* l : *list)
      if (std::find(out.begin(), out.end(), l) == out.end()) out.push_back(l);
  return out;
}

void RegisterSendForm(SendForm form) { insertSorted(sendForms(), std::move(form), &SendForm::business); }

void RegisterReceivedForm(ReceivedForm form) { insertSorted(receivedForms(), std::move(form), &ReceivedForm::kind); }

const std::vector<SendForm>& SendForms() { return sendForms(); }
const std::vector<ReceivedForm>& ReceivedForms() { return receivedForms(); }

const SendForm* SendFormByName(const QString& name) {
  for (const SendForm& f : sendForms())
    if (f.name == name) return &f;
  return nullptr;
}

const ReceivedForm* ReceivedFormByName(const QString& name) {
  for (const ReceivedForm& f : receivedForms())
    if (f.name == name) return &f;
  return nullptr;
}

bool SendConditionHolds(const SendCondition& when, const SendBankRow& row, const StartupFlags& switches) {
  // The row's bank id is trimmed before comparison, so trailing spaces from the bank row do not
  // block a match.
  if (!when.banks.isEmpty() && !when.banks.contains(row.bankId.trimmed())) return false;
  for (const QString& column : when.bankFlags)
    if (!flagSet(row.bank, column)) return false;
  return switchesOn(when.switches, switches);
}

const SendForm* SendFormFor(const QString& business, const SendBankRow& row, const StartupFlags& switches) {
  for (const SendForm& f : sendForms())
    if (f.business == business && SendConditionHolds(f.when, row, switches)) return &f;
  return nullptr;
}

const ReceivedForm* ReceivedFormFor(const QString& kind, RecvProbe& probe) {
  for (const ReceivedForm& f : receivedForms()) {
    if (f.kind != kind) continue;
    const FileCondition& w = f.when;
    // Cheap checks come first; the probe's first line is read only when the form sets a length.
    if (!w.fileName.isEmpty() && probe.file.name.toUpper() != w.fileName.toUpper()) continue;
    if (!w.banks.isEmpty() && !w.banks.contains(probe.file.bankId)) continue;
    if (!switchesOn(w.switches, flags())) continue;
    if (w.firstLineLength > 0 && probe.firstLineLength() != w.firstLineLength) continue;
    if (w.also && !w.also(probe)) continue;
    return &f;
  }
  return nullptr;
}

SentBlockForm SendFormOfBlock(const QByteArray& startRecord) {
  SentBlockForm out;
  for (const SendForm& f : sendForms()) {
    // Only forms with start layouts and the record's exact length are tried.
    if (f.records.start.empty() || f.recordLength != startRecord.size()) continue;
    // A form whose batches take one of several sub-forms has a start
    // layout for each.
    for (const RecordLayout* start : f.records.start) {
      const ParsedRecord rec(*start, startRecord);
      if (!start->find("BankID") || !rec.literalsMatch()) continue;
      // The form the block's bank would take had the program written it
      // under this form's switches. Some forms give the bank in three digits.
      QString bankId = rec.trimmed("BankID");
      // A three-digit id with a leading zero is cut to two digits: "081" becomes "81".
      if (bankId.size() == 3 && bankId.startsWith(QLatin1Char('0'))) bankId = bankId.mid(1);
      // The bank row and switches are built so that this form's own conditions hold; SendFormFor
      // then shows whether an earlier-ordered form of the same business would win instead.
      SendBankRow row{bankId, {}};
      for (const QString& column : f.when.bankFlags) row.bank.insert(column, true);
      StartupFlags switches;
      for (IniSwitch s : f.when.switches) switches.*s = true;
      const SendForm* chosen = SendFormFor(f.business, row, switches);
      // A match for this form returns at once; otherwise the first other form chosen is kept as a
      // fallback, marked not recognised.
      if (chosen == &f) return {&f, row.bankId, true};
      if (!out.form && chosen) out = {chosen, row.bankId, false};
    }
  }
  return out;
}

const ReceivedForm* AnswerFormOf(const SendForm& form) {
  for (const QString& name : form.answeredBy) {
    const ReceivedForm* r = ReceivedFormByName(name);
    // Names that are unregistered, have no reader or have no record descriptions are passed over.
    if (r && r->reader && !r->records.empty()) return r;
  }
  return nullptr;
}

bool SetFormReader(const QString& name, RecvReader reader) {
  // The list is changed in place and no element is added, so pointers handed out earlier stay
  // valid.
  for (ReceivedForm& f : receivedForms())
    if (f.name == name) {
      f.reader = std::move(reader);
      return true;
    }
  return false;
}

void RegisterOwnAnswerForm(OwnAnswerForm form) {
  SendForm send;
  send.name = form.name;
  send.business = form.business;
  send.recordLength = form.records.length;
  send.records = std::move(form.records);
  // The send half is answered by its own receive half, and the business key doubles as the receive
  // kind.
  send.answeredBy = {form.name};
  send.writer = std::move(form.writer);
  RegisterSendForm(std::move(send));
  ReceivedForm result;
  result.name = form.name;
  result.kind = form.business;
  result.records = std::move(form.resultRecords);
  result.reader = std::move(form.reader);
  RegisterReceivedForm(std::move(result));
}

}  // namespace orvan
