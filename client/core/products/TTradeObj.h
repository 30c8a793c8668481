#pragma once
// What every desk needs about its product: instruments, dealers and dealer
// groups, the quote book, running numbers, and the checks that a new quote
// does not cross the best quote of the other side.
#include "core/objects/HeldBroadcasts.h"
#include "core/products/TQuoteBook.h"

#include <string>
#include <vector>

namespace korz
{

class PickList;
class TUserData;

// One entry of a group list: a group ("****"), the whole market ("****",
// "全市場", "A") or a single dealer (its code, name, code).
struct TBrkGRPRec {
    std::string Code;  // at most 4 bytes
    std::string Name;  // at most 30 bytes
    std::string Value; // member codes separated by ","; "A" for the whole market
};

class TTradeObj
{
  public:
    TTradeObj() = default;
    TTradeObj(const TTradeObj &) = delete;
    TTradeObj &operator=(const TTradeObj &) = delete;
    virtual ~TTradeObj() = default;

    int UnitValue = 0;
    std::vector<std::string> RefusedBrokers;
    TQuoteBook QuoteNodes;
    TQuoteBook PublicQuoteNodes;
    int TradeNumber = 0;
    int QuoteNumber = 0;
    int IOINumber = 0;
    int CurrentIOI = 0;
    std::vector<std::string> Brokers; // "code=name", sorted
    int PersonalBpRange = 10;
    std::vector<TBrkGRPRec> InquiryGroups;
    std::vector<TBrkGRPRec> NoInquiryGroups;
    std::vector<TBrkGRPRec> QuoteGroups;
    std::string ProductName;
    std::vector<std::string> ProductCodes;
    std::vector<std::string> ProductKeys;
    std::vector<std::string> ProductNames;
    bool AutoRefuse = false;
    int RefuseGroupIndex = 0; // -1: no group chosen

    // The names by which the desk windows know some of these fields.
    int &TicketCounter = TradeNumber;
    int &QuoteCounter = QuoteNumber;
    int &InquiryCounter = IOINumber;
    int &QuoteRange = PersonalBpRange;
    bool &NoInquiryOn = AutoRefuse;
    int &NoInquiryIndex = RefuseGroupIndex;
    std::vector<TBrkGRPRec> &NoInquiryList = NoInquiryGroups;

    // Slot operations; the products override some of them.
    virtual void LoadProductList(const std::string &FileName);
    virtual void FillProductList(PickList &Combo);
    virtual void LoadAllQuotes(const std::string &FileName);
    virtual void GetBestQuotes(std::vector<std::string> *Lines);
    virtual bool IsValidBuyPrice(const std::string &Key, double &Rate);
    virtual bool IsValidSellPrice(const std::string &Key, double &Rate);

    // What the main window's dispatch asks of each product: apply its
    // quote-book broadcast, whether the user's rights let him trade it, and
    // the menu item of its inquiry-answer window. The base is no product of
    // its own: it has no book, no right and no answer window.
    virtual void UpdateQuoteBook(const std::string &Rec);
    virtual bool UserMayTrade(const TUserData &User) const;
    virtual const char *InquiryAnswerMenu() const { return ""; }
    // The quote-book broadcasts as they arrive: from the quote file's query
    // until the file is loaded they wait, then UpdateQuoteBook applies them.
    HeldBroadcasts QuoteBroadcasts{[this](const std::string &Rec) { UpdateQuoteBook(Rec); }};

    // Quote book.
    TQNode *FindOrAddNode(const std::string &K1, const std::string &K2, const std::string &K3,
                          const std::string &K4)
    {
        return QuoteNodes.FindOrAddNode(K1, K2, K3, K4);
    }
    TQNode *FindNode(const std::string &K1, const std::string &K2, const std::string &K3,
                     const std::string &K4) const
    {
        return QuoteNodes.FindNode(K1, K2, K3, K4);
    }
    void ClearQuoteNodes() { QuoteNodes.Clear(); }
    void ClearPublicQuoteNodes() { PublicQuoteNodes.Clear(); }

    // Dealers and groups.
    void LoadBrokers(const std::vector<std::string> *Lines);
    // Group lists from the user's Group.ini: the section's groups, then (for
    // no-inquiry and quote groups) the whole market, then every dealer.
    void LoadInquiryGroups(const std::string &FileName, const std::string &Section);
    void LoadNoInquiryGroups(const std::string &FileName, const std::string &Section);
    void LoadQuoteGroups(const std::string &FileName, const std::string &Section);
    // The environment's name of the dealer; "****" when that is empty.
    std::string GetBrokerName(const std::string &Code) const;
    // The name Brokers holds for Code; empty when it holds none.
    std::string BrokerNameOf(const std::string &Code) const;
    void FillInquiryCombo(PickList &Combo) const;
    void FillInquiryGroupCombo(PickList &Combo) const;
    void FillNoInquiryGroupCombo(PickList &Combo) const;
    void FillQuoteGroupCombo(PickList &Combo) const;
    void ListBrokers(PickList &List) const;
    // Kind 0 quote groups, 1 inquiry groups, 2 no-inquiry groups.
    void ListGroupMembers(PickList &List, int Kind, const std::string &GroupName) const;
    void LoadRefusedBrokers();
    bool IsGroupMember(const std::string &Code);

    // Products and numbers.
    void FillProductCombo(PickList &Combo) const;
    // "I" / "T" / "Q" and four digits from InquiryCounter, TicketCounter and
    // QuoteCounter; empty (error box, log line) once the counter has given
    // its last number of the day (core/objects/RunningNumber.h).
    std::string NewInquiryNo();
    std::string NewTicketNo();
    std::string NewQuoteNo();
    void SetTradeNumber(const std::string &S);
    void SetQuoteNumber(const std::string &S);
    void SetIOINumber(const std::string &S);
    void SetCurrentIOI(const std::string &S);

    // The rate in bytes 10-17 of a quote entry.
    static bool BestOf(const std::string &Entry, double &Best);

  protected:
    // The walk of the price checks over QuoteNodes. Yield: the comparison runs
    // the other way; UnreadableOk: the answer when the best entry is no number.
    bool CheckBook(const std::string &Key, double &Rate, bool Buy, bool Yield,
                   bool UnreadableOk) const;
    // Entry Level of a side as a Width-byte slot (blanks where there is none).
    static std::string Slot(const std::vector<std::string> &Side, size_t Level, int Width);
    // Reads the count digit at CountPos (0 when no digit) and that many
    // entries of Width bytes behind it. False, with a level-1 log line, when
    // the record does not hold them all.
    static bool ReadBookEntries(const std::string &Rec, int CountPos, int Width, bool Trim,
                                std::vector<std::string> &Entries);
    // Replaces the side named by SideByte ("B" buy, anything else sell).
    static void ReplaceSide(TQNode &Node, char SideByte, std::vector<std::string> Entries);
    // The lines of a product or quote file; false when it is missing.
    static bool LoadLines(const std::string &FileName, std::vector<std::string> &Lines);
    // False for an empty line (silently) and for one shorter than MinLen
    // (with a level-1 log line): such lines are skipped.
    bool UsableLine(const std::string &FileName, const std::string &Line, size_t MinLen) const;
    // The first line of a bond list that holds Id; nullptr when none does.
    static const std::string *BondLineOf(const std::vector<std::string> &Bonds,
                                         const std::string &Id);
    void ClearProducts();
    void AddProduct(const std::string &Code, const std::string &Key, const std::string &Name);
    // A "0" line of a product list: UnitValue from byte 2 on (0 when no
    // number), logged at level 0 behind Label.
    void ReadUnitValue(const std::string &Line, const std::string &Label);
    static std::string IntText(long long v);
    const std::vector<TBrkGRPRec> *GroupsOfKind(int Kind) const;
    void LoadGroups(int Kind, const std::string &FileName, const std::string &Section);
};

// S with every "," replaced by CR LF.
std::string CommaToLines(const std::string &S);

} // namespace korz
