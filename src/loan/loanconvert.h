#pragma once
// Purchase-fund loan invoices converted from a company's own file: each
// record cut by a "구매자금대출정보 자료변환" layout into its 17 items. The
// first value that fails ends the run with its reason; the lines before it
// stay.
#include "convert/lineimport.h"

namespace orvan {

// The items of an invoice record, in layout order.
enum LoanItem {
  LoanItemMainNo = 1, LoanItemSubNo, LoanItemTaxNo, LoanItemTaxGubun, LoanItemTaxDt, LoanItemTaxMoney, LoanItemGoods,
  LoanItemRfndFDt, LoanItemRfndTDt, LoanItemRfndPrice, LoanItemTranDt, LoanItemLoanAccount, LoanItemLoanPrice,
  LoanItemLoanDue, LoanItemPayAccount, LoanItemSungIn, LoanItemNotCode
};

RecordOutcome CutLoanRecord(const QByteArray& record, const ConversionLayout& layout);

// The run of the lines window: the file read by the layout and appended to
// loan batch `batchId` after its last line.
LineImport ImportLoanLines(TFbDM& dm, int batchId, const ConversionLayout& layout, const QString& fileName);

}  // namespace orvan
