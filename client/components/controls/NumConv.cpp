#include "components/controls/NumConv.h"

#include <cctype>

namespace korz
{

namespace
{

constexpr int kMinBase = 2;
constexpr int kMaxBase = 36;
constexpr size_t kMaxValueLength = 28;
constexpr size_t kResultWidth = 100;

bool validBase(int base)
{
    return base >= kMinBase && base <= kMaxBase;
}

// Digit value of an upper-case character, or -1 for anything that is no digit.
int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return -1;
}

} // namespace

TNumConv::TNumConv() = default;

// The first valid input of a conversion starts it afresh: codes left by earlier
// failed settings are dropped then. Failed settings keep each other's codes, so a
// stored form with both bases 0 reports both.
void TNumConv::beginSet(bool valid)
{
    if (valid && !fFromSet && !fToSet && !fValueSet)
        fCodes.clear();
}

void TNumConv::setBase(int base, int &field, bool &isSet, char code)
{
    const bool valid = validBase(base);
    beginSet(valid);
    if (!valid) {
        fCodes += code;
        return;
    }
    field = base;
    isSet = true;
    fRecompute = true;
}

void TNumConv::setConvertFrom(int base)
{
    setBase(base, fConvertFrom, fFromSet, '1');
}

void TNumConv::setConvertTo(int base)
{
    setBase(base, fConvertTo, fToSet, '2');
}

void TNumConv::setValue(const std::string &value)
{
    const bool valid = !value.empty() && value.size() <= kMaxValueLength;
    beginSet(valid);
    if (!valid) {
        fCodes += '3';
        return;
    }
    fValue = value;
    for (char &c : fValue)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    fValueSet = true;
    fRecompute = true;
}

std::string TNumConv::codeText(char code) const
{
    switch (code) {
    case '1':
        return "Input Numerical System Number Error!";
    case '2':
        return "Output Numerical System Number Error!";
    case '3':
        return "Input Value Error!";
    case '4':
        return "Input Numerical System Not Defined!";
    case '5':
        return "Output Numerical System Not Defined!!";
    case '6':
        return "Input Value for Conversion Not Defined!";
    case '7':
        return fValue + " Not a Real Value of " + std::to_string(fConvertFrom) +
               ". Numerical System!";
    case '8':
        return "Integer Overflow! Input Value Too Large!";
    default:
        return "Undefined Error!";
    }
}

std::string TNumConv::ErrorMessage()
{
    if (fCodes.empty())
        return "Sucess!";
    std::string text;
    for (char code : fCodes)
        text += codeText(code) + '\r';
    fCodes.clear();
    return text;
}

std::string TNumConv::Result()
{
    if (!fRecompute)
        return fLastResult;
    fRecompute = false;
    if (!fValueSet)
        fCodes += '6';
    if (!fToSet)
        fCodes += '5';
    if (!fFromSet)
        fCodes += '4';
    fLastResult = fCodes.empty() ? compute() : std::string();
    return fLastResult;
}

// Exact integer arithmetic: every character must be a digit of the input base
// (a sign or punctuation is refused like a too-high digit), and a value past
// the 64-bit range is refused instead of wrapping.
std::string TNumConv::compute()
{
    int64_t sum = 0;
    for (char c : fValue) {
        const int d = digitValue(c);
        if (d < 0 || d >= fConvertFrom) {
            fCodes += '7';
            return std::string();
        }
        if (__builtin_mul_overflow(sum, static_cast<int64_t>(fConvertFrom), &sum) ||
            __builtin_add_overflow(sum, static_cast<int64_t>(d), &sum)) {
            fCodes += '8';
            return std::string();
        }
    }
    // 63 binary digits hold any non-negative 64-bit value.
    char digits[64];
    size_t n = 0;
    uint64_t rest = static_cast<uint64_t>(sum);
    do {
        const int d = static_cast<int>(rest % static_cast<uint64_t>(fConvertTo));
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
        rest /= static_cast<uint64_t>(fConvertTo);
    } while (rest != 0 && n < sizeof(digits));
    std::string text(digits, n);
    text.assign(text.rbegin(), text.rend());
    text.resize(kResultWidth, ' ');
    return text;
}

} // namespace korz
