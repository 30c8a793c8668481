#pragma once
// A desk by its product digit (1 FRA, 2 IRS, 3 bond forward, 4 bond option):
// its function codes follow the digit, so its profiles derive them instead of
// listing them one by one. A desk's own records are the digit and three more
// ("101": 1101, 2101 ...); its book, market and automatic trade records are
// "05", 2 x digit - 1 and one more (0511-0518, 0531-0538, 0551-0558,
// 0571-0578); its deal query records "05", 2 x digit and one more (0520-0522,
// 0540-0542, 0560-0562, 0580-0582). A record that breaks the rule (0583-0585,
// 0590) is named where it is used. The product object is the digit's too.
#include <string>

namespace korz
{

class TTradeObj;

class DeskDigit
{
  public:
    // 1 to 4; any other digit is a fault of the program (std::logic_error).
    explicit DeskDigit(int digit);

    int number() const { return digit_; }
    char digit() const { return char('0' + digit_); }
    // "101" -> "1101".
    std::string code(const char *lastThree) const;
    // 1 -> "0511" (the FRA desk).
    std::string marketCode(int last) const;
    // 0 -> "0520" (the FRA desk).
    std::string dealQueryCode(int last) const;
    // The file a market record names: "0512" -> "512".
    std::string marketFile(int last) const { return marketCode(last).substr(1); }
    // FraObj, IrsObj ...; null before a login.
    TTradeObj *product() const;

  private:
    int digit_;
};

} // namespace korz
