#pragma once
// The answers that do not follow the usual header, line and trailer of a
// transfer result: the NACF banks' 198-byte results, found by batch number,
// company code and account, with their counts in eight pairs; and the
// account-holder name inquiry, which answers a batch before it is sent and
// leaves it ready to send.
#include <QString>

#include "forms/forms.h"
#include "recv/recvdispatch.h"

namespace orvan {

RecvReader NacfResultReader();
FormRecords NacfResultRecords();

RecvReader NameInquiryReader();
FormRecords NameInquiryRecords();

}  // namespace orvan
