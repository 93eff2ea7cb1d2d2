// The fund-transfer forms: which bank takes which send form, which result
// form reads the bank's answer, and how a received result file is told
// apart. Registered once here; send preparation, receive dispatch and the
// local VAN operator read them from the form registry.
#include <algorithm>

#include "forms/forms.h"
#include "transfer/transferforms.h"
#include "transfer/transferresults.h"

namespace orvan {
namespace {

const QString kTransfer = QStringLiteral("transfer");

QVariant valueOf(const QVariantHash& row, const QString& name) {
  for (auto i = row.constBegin(); i != row.constEnd(); ++i)
    if (i.key().compare(name, Qt::CaseInsensitive) == 0) return i.value();
  return {};
}

SendBatchWriter writerOf(const QString& form) {
  return [form](TSendPreparation& prep, const SendBatchRows& batch, WrittenBlock& out, QString* reason) {
    TransferBatch t;
    t.master = batch.master;
    t.lines = batch.lines;
    t.bank = batch.bank;
    t.loginId = prep.loginId();
    t.joheungNumber = flags().joheungNumber;
    t.codeDNames = SendCodeNames(prep.dm().db(), valueOf(batch.master, QStringLiteral("BankID")).toString().trimmed(),
                                 QStringLiteral("D"));
    TransferBlockInfo info;
    if (!WriteTransferBlockAs(form, t, out.bytes, &info, reason)) return false;
    out.kind = 1;
    out.count = info.count;
    out.hasCollectionTransfer = info.hasCollectionTransfer;
    out.sendVersion = info.sendVersion.trimmed().toInt();
    out.linesWritten = std::move(info.writtenLines);
    out.leftOut = info.leftOut;
    return true;
  };
}

FormRecords sendRecords(const QString& form) {
  FormRecords r;
  auto add = [](std::vector<const RecordLayout*>& into, const RecordLayout* l) {
    if (std::find(into.begin(), into.end(), l) == into.end()) into.push_back(l);
  };
  for (const QString& sub : TransferSubForms(form)) {
    const TransferLayouts& l = LayoutsOf(sub);
    r.length = l.start->length;
    add(r.start, l.start);
    // The layout without a condition is the usual one.
    for (auto it = l.data.rbegin(); it != l.data.rend(); ++it) add(r.data, it->layout);
    add(r.end, l.end);
  }
  return r;
}

// The writer table, first match wins.
struct SendRow {
  const QString& name;
  QStringList banks;
  bool chk100;
  int recordLength;
  const QString& answeredBy;
  const char* unanswered;  // why the local operator does not answer it
};

// How a result file is told apart, first match wins.
struct ReceiveRow {
  const QString& name;
  QString fileName;
  QStringList banks;
  int firstLineLength;
};

void registerForms() {
  const SendRow sends[] = {
      {kFormSavings100, {QStringLiteral("45")}, true, 98, kFormSavings100, nullptr},
      {kFormGeneral100, {}, true, 98, kFormGeneral100, nullptr},
      {kFormBank20, {QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24")}, false, 78, kFormBank20, nullptr},
      {kFormBank21, {QStringLiteral("21")}, false, 78, kFormBank21, nullptr},
      {kFormBank04, {QStringLiteral("04")}, false, 78, kFormBank04, nullptr},
      {kFormBank05, {QStringLiteral("05")}, false, 78, kFormBank05, nullptr},
      // Bank 81 answers in the general 80-byte form.
      {kFormBank81, {QStringLiteral("81")}, false, 78, kFormGeneral80, nullptr},
      {kFormBank03, {QStringLiteral("03")}, false, 78, kFormBank03, nullptr},
      {kFormBank07, {QStringLiteral("07")}, false, 178, kFormBank07, nullptr},
      {kFormNacf, {QStringLiteral("11"), QStringLiteral("12")}, false, 198, kFormNacf, nullptr},
      {kFormGeneral80, {}, false, 78, kFormGeneral80, nullptr},
  };
  int order = 0;
  for (const SendRow& row : sends) {
    SendForm f;
    f.name = row.name;
    f.business = kTransfer;
    f.order = order += 10;
    f.when.banks = row.banks;
    if (row.chk100) f.when.bankFlags = {QStringLiteral("Chk100")};
    f.recordLength = row.recordLength;
    f.answeredBy = {row.answeredBy};
    f.records = sendRecords(row.name);
    if (!f.records.empty()) f.writer = writerOf(row.name);
    if (row.unanswered) f.unanswered = QString::fromUtf8(row.unanswered);
    RegisterSendForm(std::move(f));
  }

  // Bank 06 answers in the general 80-byte form like any bank without a
  // form of its own.
  const ReceiveRow receives[] = {
      {kFormFb790, QStringLiteral("FB790"), {}, 0},
      {kFormSavings100, {}, {QStringLiteral("45")}, 98},
      {kFormGeneral100, {}, {}, 98},
      {kFormBank20, {}, {QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24")}, 0},
      {kFormBank21, {}, {QStringLiteral("21")}, 0},
      {kFormBank04, {}, {QStringLiteral("04")}, 0},
      {kFormBank05, {}, {QStringLiteral("05")}, 0},
      {kFormBank03, {}, {QStringLiteral("03")}, 0},
      {kFormNacf, {}, {QStringLiteral("11"), QStringLiteral("12")}, 0},
      {kFormBank07, {}, {QStringLiteral("07")}, 0},
      {kFormGeneral80, {}, {}, 0},
  };
  order = 0;
  for (const ReceiveRow& row : receives) {
    ReceivedForm f;
    f.name = row.name;
    f.kind = kTransfer;
    f.order = order += 10;
    f.when.fileName = row.fileName;
    f.when.banks = row.banks;
    f.when.firstLineLength = row.firstLineLength;
    f.records = TransferResultRecords(row.name);
    f.reader = TransferResultReader(row.name);
    RegisterReceivedForm(std::move(f));
  }
}

const FormRegistration registration(registerForms);

}  // namespace
}  // namespace orvan
