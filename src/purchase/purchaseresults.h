#pragma once
// The bank's files for purchase and reverse-purchase cards, 198-byte
// records with a record code at bytes 1-5 and the type ("H", "D", "T") at
// byte 6:
// - card transfer results answer the batches of either kind (the header
//   says which) with a result code and approval number per line;
// - company information adds or corrects the card-member companies.
// Each file is applied in the one transaction the dispatcher holds; a file
// that cannot be read whole is refused and kept.
#include "forms/forms.h"

namespace orvan {

RecvReader PurchaseResultReader();
RecvReader CompanyInfoReader();
FormRecords PurchaseResultRecords();
FormRecords CompanyInfoRecords();

// The record shapes, shared with the local VAN operator that writes them.
struct PurchaseResultLayouts {
  RecordLayout header, line, trailer;
};
const PurchaseResultLayouts& PurchaseResultLayoutsOf();

struct CompanyInfoLayouts {
  RecordLayout header, company, trailer;
};
const CompanyInfoLayouts& CompanyInfoLayoutsOf();

// A result code the bank uses for a processed line: blank or "0000".
bool PurchaseResultProcessed(const QString& code);

}  // namespace orvan
