/*
 * Gives the bond forward inquiry profile from its generated table. It also fills an entry's
 * contract part from the chosen bond and date and judges whether the contract may be sent: the
 * date must lie after today and the bond must be one of the desk's bonds.
 */
#include "desks/bondforward/engine/ForInquiryProfile.h"

#include "core/text/CoreText.h"
#include "desktables/BondforwardInquiry.h"

#include <algorithm>

namespace korz
{

const InquiryProfile &ForInquiryProfile()
{
    static const InquiryProfile profile = tableProfile(3, desktables::bondforwardInquiry);
    return profile;
}

void ForInquiryContract(InquiryEntry &e, const std::string &bond, const QDate &date,
                        const QDate &today, const std::vector<std::string> &bonds)
{
    const std::string code = trimText(bond);
    e.contractText = date.toString(QStringLiteral("yyyy/MM/dd/")).toStdString();
    e.moreCells = {code};
    e.contractCode = code;
    e.moreCodes = {date.toString(QStringLiteral("yyyyMMdd")).toStdString()};
    e.dueDate = date.toString(QStringLiteral("yyyy/MM/dd")).toStdString();
    // Every derived field is written first and the verdict is reset. A refused entry still shows
    // the chosen date and bond and never keeps an earlier verdict or error.
    e.contractValid = false;
    e.contractError.clear();
    // An invalid date, or one on or before today, returns here with no error text set.
    if (!date.isValid() || date <= today)
        return;
    // Both sides are compared trimmed, so a list entry "A01 " matches a typed "A01". An empty code
    // is never listed.
    const bool listed =
        !code.empty() && std::any_of(bonds.begin(), bonds.end(),
                                     [&](const std::string &b) { return trimText(b) == code; });
    if (!listed) {
        e.contractError = "請輸入可電腦議價的債券代號!!";
        return;
    }
    e.contractValid = true;
}

} // namespace korz
