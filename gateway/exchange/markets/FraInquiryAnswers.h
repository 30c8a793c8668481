// The answering side of the FRA desk's inquiries: the shared answers
// (DeskInquiryAnswers) on the FRA inquiries.
#ifndef KORZGW_FRAINQUIRYANSWERS_H
#define KORZGW_FRAINQUIRYANSWERS_H

#include "exchange/markets/DeskInquiryAnswers.h"

namespace korzgw
{

using FraInquiryAnswers = DeskInquiryAnswers;

} // namespace korzgw

#endif
