// The businesses and their forms as registered: every table a descriptor
// names exists, every form's records tile its length, and the two halves of
// the registry agree on which form reads the answer to which.
#include <gtest/gtest.h>

#include <QSet>

#include "business/business.h"
#include "db/schema.h"
#include "forms/forms.h"
#include "transfer/transferforms.h"

using namespace orvan;

namespace {

QString bankCode(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The receive steps of a business, by id.
QSet<QString> receiveIds(const QString& business) {
  QSet<QString> out;
  if (const BusinessDescriptor* d = BusinessByKey(business))
    for (const BusinessReceive& r : d->receives) out.insert(r.id);
  return out;
}

QSet<QString> allReceiveIds() {
  QSet<QString> out;
  for (const BusinessDescriptor& d : Businesses()) out.unite(receiveIds(d.key));
  return out;
}

// The bank row under which a batch of `bank` takes a form with these flags.
SendBankRow rowOf(const QString& bank, const SendForm& f) {
  SendBankRow row{bank, {}};
  for (const QString& column : f.when.bankFlags) row.bank.insert(column, true);
  return row;
}

StartupFlags switchesOf(const SendForm& f) {
  StartupFlags s;
  for (IniSwitch sw : f.when.switches) s.*sw = true;
  return s;
}

}  // namespace

TEST(FormRegistry, EveryBusinessTableIsInTheSchema) {
  ASSERT_FALSE(Businesses().empty());
  for (const BusinessDescriptor& d : Businesses()) {
    SCOPED_TRACE(d.key.toStdString());
    const TableDef* master = FindTableDef(d.masterTable);
    ASSERT_NE(master, nullptr) << d.masterTable.toStdString();
    // What a send moves on is there to move.
    for (const SentTransition& t : d.sentTransitions) {
      const TableDef* table = FindTableDef(t.table);
      ASSERT_NE(table, nullptr) << t.table.toStdString();
      EXPECT_TRUE(table->hasColumn(t.column)) << t.table.toStdString() << "." << t.column.toStdString();
    }
    if (d.lineTable.isEmpty()) continue;
    const TableDef* lines = FindTableDef(d.lineTable);
    ASSERT_NE(lines, nullptr) << d.lineTable.toStdString();
    // The lines hang on this master by the column the descriptor names.
    EXPECT_EQ(lines->master.toLower(), d.masterTable.toLower());
    EXPECT_TRUE(lines->linkColumns.contains(d.linkColumn, Qt::CaseInsensitive)) << d.linkColumn.toStdString();
    for (const QString& column : lines->masterColumns) EXPECT_TRUE(master->hasColumn(column)) << column.toStdString();
  }
}

TEST(FormRegistry, EveryFormsRecordsTileTheirLength) {
  int layouts = 0;
  auto check = [&](const QString& name, const FormRecords& r, int length) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(r.length, length);
    for (const RecordLayout* l : r.all()) {
      EXPECT_EQ(CheckTiling(*l), QString()) << l->name;
      EXPECT_EQ(l->length, length) << l->name;
      ++layouts;
    }
  };
  for (const SendForm& f : SendForms()) {
    // A form that writes has its records described.
    if (f.writer) {
      EXPECT_FALSE(f.records.empty()) << f.name.toStdString();
    }
    if (!f.records.empty()) check(f.name, f.records, f.recordLength);
  }
  for (const ReceivedForm& f : ReceivedForms()) {
    if (f.reader) {
      EXPECT_FALSE(f.records.empty()) << f.name.toStdString();
    }
    if (f.records.empty()) continue;
    check(f.name, f.records, f.records.length);
    // A form told apart by its first line reads records of that length.
    if (f.when.firstLineLength) {
      EXPECT_EQ(f.when.firstLineLength, f.records.length) << f.name.toStdString();
    }
  }
  EXPECT_GE(layouts, 30);
}

TEST(FormRegistry, FormsBelongToRegisteredBusinessesAndNamesAreOne) {
  const QSet<QString> kinds = allReceiveIds();
  for (const ReceivedForm& f : ReceivedForms())
    EXPECT_TRUE(kinds.contains(f.kind)) << f.name.toStdString() << " of " << f.kind.toStdString();
  for (const SendForm& f : SendForms()) {
    EXPECT_NE(BusinessByKey(f.business), nullptr) << f.name.toStdString();
    // A name that is both a send and a received form is one form of one business.
    if (const ReceivedForm* r = ReceivedFormByName(f.name)) {
      EXPECT_TRUE(receiveIds(f.business).contains(r->kind)) << f.name.toStdString();
    }
  }
  // Every kind a business receives has its forms, or every file of it
  // would be kept for want of one.
  for (const QString& kind : kinds) {
    bool any = false;
    for (const ReceivedForm& f : ReceivedForms()) any = any || f.kind == kind;
    EXPECT_TRUE(any) << kind.toStdString();
  }
}

TEST(FormRegistry, EverySendFormHasTheFormsOfItsAnswer) {
  for (const SendForm& f : SendForms()) {
    SCOPED_TRACE(f.name.toStdString());
    ASSERT_FALSE(f.answeredBy.isEmpty());
    for (const QString& name : f.answeredBy) {
      const ReceivedForm* r = ReceivedFormByName(name);
      ASSERT_NE(r, nullptr) << name.toStdString();
      EXPECT_TRUE(receiveIds(f.business).contains(r->kind)) << name.toStdString();
    }
    // Some bank takes every form: none is hidden behind an earlier one.
    bool chosen = false;
    for (int n = 0; n < 100 && !chosen; ++n)
      chosen = SendFormFor(f.business, rowOf(bankCode(n), f), switchesOf(f)) == &f;
    EXPECT_TRUE(chosen);
  }
}

// What the program writes for a bank comes back, from that bank's
// institution, as a file whose first line has the form's record length; the
// receive routing must take such a file to a form that reads the answer.
TEST(FormRegistry, TheAnswerToAWrittenFormIsRoutedToItsResultForm) {
  int routed = 0;
  for (const SendForm& f : SendForms()) {
    if (!f.writer) continue;
    const QString kind = ReceivedFormByName(f.answeredBy.first())->kind;
    for (int n = 0; n < 100; ++n) {
      const QString bank = bankCode(n);
      if (SendFormFor(f.business, rowOf(bank, f), switchesOf(f)) != &f) continue;
      SCOPED_TRACE(QString(f.name + QLatin1Char(' ') + bank).toStdString());
      RecvFile file{QStringLiteral("/nonexistent/FR") + bank, QStringLiteral("FR") + bank, {}, bank, 0, {}};
      RecvProbe probe(nullptr, file);
      probe.assumeFirstLineLength(f.recordLength);
      // The file comes back under the switches the form went out under.
      const StartupFlags saved = flags();
      flags() = switchesOf(f);
      const ReceivedForm* r = ReceivedFormFor(kind, probe);
      flags() = saved;
      ASSERT_NE(r, nullptr);
      EXPECT_TRUE(f.answeredBy.contains(r->name)) << r->name.toStdString();
      ++routed;
    }
  }
  EXPECT_GE(routed, 100);
}

// The local VAN operator answers a block of every form of a business that
// writes, unless the form is marked as one it leaves unanswered.
TEST(FormRegistry, TheLocalOperatorAnswersEveryWrittenFormOrSaysWhyNot) {
  QSet<QString> writing;
  for (const SendForm& f : SendForms())
    if (f.writer) writing.insert(f.business);
  ASSERT_FALSE(writing.isEmpty());
  for (const SendForm& f : SendForms()) {
    if (!writing.contains(f.business)) continue;
    SCOPED_TRACE(f.name.toStdString());
    if (!f.unanswered.isEmpty()) continue;
    ASSERT_TRUE(f.writer) << "a form the program does not write cannot be answered";
    const ReceivedForm* answer = AnswerFormOf(f);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->records.length, f.recordLength);
    if (f.business == QLatin1String("purchase")) {
      // Card answers carry the bank's code as Result and name their
      // institution by company code under a header line of their own.
      EXPECT_NE(answer->records.data.front()->find("Result"), nullptr);
      EXPECT_NE(answer->records.start.front()->find("CorCode"), nullptr);
      continue;
    }
    // The operator fills the bank's fields of the answer's records, and the
    // amount left unprocessed where the lines carry amounts.
    bool coded = false;
    for (const RecordLayout* l : answer->records.data) coded = coded || l->find("CodeH") || l->find("Result");
    EXPECT_TRUE(coded) << "no record of the answer carries the bank's code";
    if (f.business == QLatin1String("trade") || f.business == QLatin1String("receivable") ||
        f.business == QLatin1String("loan") || f.name == kFormNacf) {
      // These blocks name their institution by company code, not by number.
      EXPECT_NE(answer->records.start.front()->find("CorCode"), nullptr);
      EXPECT_NE(f.records.start.front()->find("BankID"), nullptr);
      continue;
    }
    EXPECT_NE(answer->records.data.front()->find("CodeG"), nullptr);
    if (f.business == QLatin1String("transfer")) {
      const RecordLayout& line = *answer->records.data.front();
      EXPECT_NE(line.find("TrsWon"), nullptr);
      // Some banks give the amount processed instead of the amount left.
      EXPECT_TRUE(line.find("MiWon") || line.find("Processed"));
    }
    for (const char* key : {"KiGwanID", "ID"}) EXPECT_NE(answer->records.start.front()->find(key), nullptr) << key;
    // And tells the form from its start record.
    EXPECT_NE(f.records.start.front()->find("BankID"), nullptr);
  }
}
