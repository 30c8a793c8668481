#pragma once
// What the dealer does in the inquiry answer window: the typing filter of
// the rate and amount cells, the rate check, the row buttons (quote,
// withdraw, no quote), hiding an inquiry and the Alt keys. It decides and
// hands the records to InquiryAnswerRequests.
#include "desks/common/engine/InquiryAnswerProfile.h"
#include "desks/common/engine/InquiryAnswerTypes.h"
#include "platform/VirtualKeys.h"

#include <string>

namespace korz
{

class InquiryAnswerEngine;

class InquiryAnswerEntry
{
  public:
    explicit InquiryAnswerEntry(InquiryAnswerEngine &engine);

    // grdInquiryKeyPress: the key that passes, 0 when dropped. text is what
    // the key goes into: the editor's text without the selection it replaces;
    // caret: where in it (bytes).
    char KeyPress(int col, int row, const std::string &text, size_t caret, char key);
    // A row button's hint: the inquiry's ticket and serial.
    static std::string ButtonHint(const AnswerInquiry &inq);
    void cmdSendClick(const std::string &hint);
    void cmdCancelClick(const std::string &hint);
    void cmdNoQuoteClick(const std::string &hint);
    void cmdDeleteClick();
    // Alt+S, Alt+C, Alt+N, Alt+R and Alt+I on the current row; false when it
    // holds no inquiry or the key is none of them (AltKeyActs tells beforehand).
    bool AltKeyActs(VirtualKey key) const;
    bool AltKey(VirtualKey key);
    // The rate typed for a side: false (with its box) when empty, zero or
    // above the desk's ceiling.
    bool CheckQuote(int side, int row);

  private:
    // The way the inquiry of a grid row asks to be quoted.
    const InquiryAnswerProfile::QuoteMethod &methodOf(int row) const;
    bool parseHint(const std::string &hint, AnswerInquiry *&inq);
    // A quoted side whose rate was emptied gets its rate back (with a box).
    bool keepRate(AnswerInquiry &inq, int side);
    bool sendSide(AnswerInquiry &inq, int side, const std::string &state);

    InquiryAnswerEngine &e_;
};

} // namespace korz
