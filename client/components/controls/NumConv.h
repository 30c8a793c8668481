#pragma once
// Converts a whole number written in one base (2 to 36) into another base and
// keeps the reasons for a failed conversion as numbered error codes, reported
// in English through ErrorMessage.
#include <cstdint>
#include <functional>
#include <string>

namespace korz
{

class TNumConv
{
  public:
    TNumConv();

    int ConvertFrom() const { return fConvertFrom; }
    void setConvertFrom(int base);
    int ConvertTo() const { return fConvertTo; }
    void setConvertTo(int base);
    const std::string &Value() const { return fValue; }
    void setValue(const std::string &value);

    // The converted value left-aligned in 100 characters, or empty when a code
    // is pending; recomputed only after an input changed.
    std::string Result();
    // The texts of the pending codes, each followed by CR ("Sucess!" when none);
    // reading clears them.
    std::string ErrorMessage();

    // A stored form writes these back; nothing reads them.
    void setResult(const std::string &text) { fStoredResult = text; }
    void setErrorMessage(const std::string &text) { fStoredErrorMessage = text; }

    // Published for stored forms; never raised.
    std::function<void(TNumConv *Sender)> BeforeExecute;
    std::function<void(TNumConv *Sender)> AfterExecute;

    // The pending codes in order, one digit each.
    const std::string &PendingCodes() const { return fCodes; }

  private:
    void beginSet(bool valid);
    void setBase(int base, int &field, bool &isSet, char code);
    std::string codeText(char code) const;
    std::string compute();

    int fConvertFrom = 0;
    int fConvertTo = 0;
    std::string fValue;
    bool fFromSet = false;
    bool fToSet = false;
    bool fValueSet = false;
    bool fRecompute = true;
    std::string fCodes;
    std::string fLastResult;
    std::string fStoredResult;
    std::string fStoredErrorMessage;
};

} // namespace korz
