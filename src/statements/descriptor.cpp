// Received statements: the banks' collection statements and notes
// receivable, fetched only; nothing of them is sent.
#include "business/business.h"
#include "forms/forms.h"
#include "statements/statementforms.h"

namespace orvan {
namespace {

// Starts from BatchBusiness and clears sentTransitions, since these statements are only received.
// One entry and one receive kind describe the fetched file.
BusinessDescriptor collections() {
  BusinessDescriptor d = BatchBusiness(QStringLiteral("collection"), QStringLiteral("집금내역"), QStringLiteral("3"),
                                       QStringLiteral("Recv"), QStringLiteral("RecvSub"), QStringLiteral("RecvID"));
  d.sentTransitions.clear();
  d.entries = {{64, 64, 70, 1, QStringLiteral("집급내역"), {}, QStringLiteral("Recv"), QStringLiteral("MainRecv1"),
                QStringLiteral("MainRecv2")}};
  d.receives = {ReceiveKind(QStringLiteral("collection"), 40, QStringLiteral("집금내역 자료 확인중입니다."),
                            QStringLiteral("집금내역 자료 처리중입니다."))};
  return d;
}

// Same shape as collections, with the notes tables, entry sizes and receive messages.
BusinessDescriptor notes() {
  BusinessDescriptor d = BatchBusiness(QStringLiteral("note"), QStringLiteral("받을어음"), QStringLiteral("4"),
                                       QStringLiteral("Note"), QStringLiteral("NoteSub"), QStringLiteral("NoteID"));
  d.sentTransitions.clear();
  d.entries = {{128, 128, 80, 1, QStringLiteral("받을어음"), {}, QStringLiteral("Note"), QStringLiteral("MainNote1"),
                QStringLiteral("MainNote2")}};
  d.receives = {ReceiveKind(QStringLiteral("note"), 50, QStringLiteral("받을어음 자료 확인중입니다."),
                            QStringLiteral("받을어음 자료 처리중입니다."))};
  return d;
}

// How the statement files are told apart, per bank and by the first line's
// length, and the reader of each.
void registerForms() {
  // One candidate form. banks is empty for the general forms, and firstLineLength is 98 only for
  // the two general 100-byte forms and 0 for every other row.
  struct Row {
    const char* name;
    const char* kind;
    QStringList banks;
    int firstLineLength;
  };
  const Row rows[] = {
      {"collection.general100", "collection", {}, 98},
      {"collection.bank26", "collection", {QStringLiteral("26")}, 0},
      {"collection.bank21", "collection", {QStringLiteral("21")}, 0},
      {"collection.bank25", "collection", {QStringLiteral("25")}, 0},
      {"collection.bank27", "collection", {QStringLiteral("27")}, 0},
      {"collection.bank04", "collection", {QStringLiteral("04")}, 0},
      {"collection.bank81", "collection", {QStringLiteral("81")}, 0},
      {"collection.general80", "collection", {}, 0},
      {"note.general100", "note", {}, 98},
      {"note.bank05", "note", {QStringLiteral("05")}, 0},
      {"note.general80", "note", {}, 0},
  };
  // order grows by 10 per row, giving 10 to 110 in the table's order, so each row listed earlier
  // gets the lower number.
  int order = 0;
  for (const Row& row : rows) {
    ReceivedForm f;
    f.name = QString::fromLatin1(row.name);
    f.kind = QString::fromLatin1(row.kind);
    f.order = order += 10;
    f.when.banks = row.banks;
    f.when.firstLineLength = row.firstLineLength;
    // A name with no StatementForm is still registered, only without records or a reader.
    if (const StatementForm* form = StatementFormByName(f.name)) {
      f.records = StatementRecords(*form);
      f.reader = StatementReader(*form);
    }
    RegisterReceivedForm(std::move(f));
  }
}

// Namespace-scope objects, so their constructors run during the program's static initialization,
// each handed the function that builds its part.
const FormRegistration formRegistration(registerForms);
const BusinessRegistration collectionRegistration(collections);
const BusinessRegistration noteRegistration(notes);

}  // namespace
}  // namespace orvan
