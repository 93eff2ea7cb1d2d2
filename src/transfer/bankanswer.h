#pragma once
// The bank's answer to a fund-transfer block of the banks whose results do
// not simply echo the block in S, D, E records (bank 21's payment groups,
// bank 03's three families, the NACF banks' eight count pairs), as the local
// VAN operator writes it: every line accepted, or refused with the bank's
// code, in the records the program's readers read.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include "forms/blockanswer.h"

namespace orvan {

// The bank is the one the send block was written for (the operator knows it
// from the block's form, not from its records).
struct TransferBankAnswer : BlockAnswer {
  QString answerForm;  // the result form the answer is written in
  int kigwanId = -1;   // -1: the answer names its institution by company code and bank
  qint64 batchId = -1;
};

// Whether blocks of the send form are answered here rather than by the
// operator's echo of S, D, E records.
bool AnswersTransferBankForm(const QString& sendForm);

// `records` are the block's records after its header line; refusals by line
// (1 = first) with the bank's code. False with the reason for a block that
// does not read whole in the form's answer.
bool AnswerTransferBankBlock(const QString& sendForm, const QList<QByteArray>& records,
                             const QHash<int, QString>& refusals, TransferBankAnswer& out, QString* why);

}  // namespace orvan
