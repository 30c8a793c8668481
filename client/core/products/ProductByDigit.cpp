/*
 * Maps a digit to the product's global object with a switch, returning whatever that global holds
 * at call time, so it gives null before the object is created.
 */
#include "core/products/ProductByDigit.h"

#include "core/products/TFor.h"
#include "core/products/TFra.h"
#include "core/products/TIrs.h"
#include "core/products/TOpt.h"

namespace korz
{

TTradeObj *ProductByDigit(int Digit)
{
    switch (Digit) {
    case 1:
        return FraObj;
    case 2:
        return IrsObj;
    case 3:
        return ForObj;
    case 4:
        return OptObj;
    }
    return nullptr;
}

} // namespace korz
