#pragma once
// The IRS product of a logged-in dealer for the desk tests: tenors 2, 5 and
// 10 years in IrsObj (beside LoggedInDealer's FRA product and rate indexes).
#include "core/products/TIrs.h"
#include "platform/Big5Text.h"

#include <string>

namespace korztest
{

class IrsDesk
{
  public:
    IrsDesk()
    {
        for (const char *tenor : {"02", "05", "10"}) {
            irs.ProductCodes.push_back(tenor);
            irs.ProductKeys.push_back(tenor);
            irs.ProductNames.push_back(std::to_string(std::stoi(tenor)) + korz::big5(" 年"));
        }
        korz::IrsObj = &irs;
    }
    ~IrsDesk() { korz::IrsObj = nullptr; }

    korz::TIrs irs;
};

} // namespace korztest
