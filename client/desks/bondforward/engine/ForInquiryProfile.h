#pragma once
// The bond forward desk's inquiry profile (3101 ... 3220, ForObj, the one
// quote validity of every bond forward inquiry window; its values in
// data/desks/bondforward/inquiry.csv) and its contract: a bond of the desk's
// list and a contract date after today.
#include "desks/common/engine/InquiryEngine.h"
#include "desks/common/engine/InquiryProfile.h"

#include <QDate>

#include <string>
#include <vector>

namespace korz
{

const InquiryProfile &ForInquiryProfile();

// The entry's contract part: the grid's date ("yyyy/MM/dd/") and bond, the
// record's bond and date (yyyymmdd), the dialog's date ("yyyy/MM/dd").
// Refused when the date is not after today (the profile's text) or the bond
// is none of the desk's bonds (a typed code would shift the fields after it).
void ForInquiryContract(InquiryEntry &e, const std::string &bond, const QDate &date,
                        const QDate &today, const std::vector<std::string> &bonds);

} // namespace korz
