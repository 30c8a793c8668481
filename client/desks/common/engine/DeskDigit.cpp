#include "desks/common/engine/DeskDigit.h"

#include "core/products/ProductByDigit.h"

#include <stdexcept>

namespace korz
{

DeskDigit::DeskDigit(int digit) : digit_(digit)
{
    if (digit < 1 || digit > 4)
        throw std::logic_error("no desk has the product digit " + std::to_string(digit));
}

std::string DeskDigit::code(const char *lastThree) const
{
    return digit() + std::string(lastThree);
}

std::string DeskDigit::marketCode(int last) const
{
    return "05" + std::to_string(2 * digit_ - 1) + std::to_string(last);
}

std::string DeskDigit::dealQueryCode(int last) const
{
    return "05" + std::to_string(2 * digit_) + std::to_string(last);
}

TTradeObj *DeskDigit::product() const
{
    return ProductByDigit(digit_);
}

} // namespace korz
