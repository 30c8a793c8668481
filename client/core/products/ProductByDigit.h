#pragma once
// The product objects by the digit that leads their function codes and
// numbers their windows' tags: 1 FRA, 2 IRS, 3 bond forward, 4 bond option.
namespace korz
{

class TTradeObj;

// Null for any other digit, and while the product object does not exist.
TTradeObj *ProductByDigit(int Digit);

} // namespace korz
