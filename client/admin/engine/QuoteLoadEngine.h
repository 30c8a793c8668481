#pragma once
// The quote load generator of the hidden test menu, without widgets: per
// product (1 FRA, 2 IRS, 3 bond forward, 4 bond option) "開始" starts a run
// of its own (TSendQuote1) that sends a new quote for each instrument, group
// and term of Test.ini at the interval of the product's edit, "結束" stops the
// product's runs before their next record. The records come from the builder
// each desk entered (NewQuoteBuilders); the sequence numbers, quote counters
// and the sending are taken here, on the user-interface thread, where the
// runs hand their steps over (QuoteLoadHub).
#include "admin/engine/QuoteTestLists.h"

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace korz
{

class QuoteLoadHub;
class TUserData;

struct QuoteLoadPorts {
    // Hands a record to the main window; false when nothing took it.
    std::function<bool(const std::string &record)> send;
    // The window's registry key (4 digits).
    std::function<std::string()> key;
    // A product's count label and status panel changed.
    std::function<void(int product)> shown;
    // A user is logged in.
    std::function<bool()> loggedIn;
};

// One run: what it reads, where it stands and what it sent.
struct QuoteLoadRun {
    int product = 0;
    int intervalMs = 0;
    int generation = 0;
    int strikes = 1; // how many strikes each term runs through
    std::string key;
    const TUserData *user = nullptr; // the user who started it
    QuoteTestLists lists;
    int count = 0;
    std::string summary;
    std::set<std::string> strikesLogged; // bonds whose missing strikes were logged
};

class QuoteLoadEngine
{
  public:
    explicit QuoteLoadEngine(QuoteLoadPorts ports);
    ~QuoteLoadEngine();
    QuoteLoadEngine(const QuoteLoadEngine &) = delete;
    QuoteLoadEngine &operator=(const QuoteLoadEngine &) = delete;

    static constexpr int kProducts = 4;

    // btnStart1Click ... btnStart4Click with the text of the product's edit:
    // asks first; false when nothing started.
    bool Start(int product, const std::string &intervalText);
    // btnEnd1Click ... btnEnd4Click.
    void End(int product);
    // FormClose: every run stops before its next record; the workers no
    // longer reach this engine.
    void Close();

    // The product's count label and status panel (Big5).
    const std::string &countText(int product) const { return shown_.at(size_t(product)).count; }
    const std::string &statusText(int product) const { return shown_.at(size_t(product)).status; }

    std::shared_ptr<QuoteLoadHub> hub() const { return hub_; }

    // The steps of a run, handed over to the user-interface thread.
    // Reads the lists; false (with the mismatch message) when they do not match.
    bool BeginRun(QuoteLoadRun &run);
    enum class Step { Sent, Skipped, Stop };
    // The record of instrument i, group g, term k and strike s.
    Step SendOne(QuoteLoadRun &run, size_t i, size_t g, int k, int s);
    void EndRun(const QuoteLoadRun &run);

  private:
    struct Shown {
        std::string count, status;
    };
    void show(int product, const std::string &count, const std::string &status);
    bool runLive(const QuoteLoadRun &run) const;
    // The members of a quote group the product's object knows by that name;
    // false for any other name (the whole market).
    static bool groupMembers(int product, const std::string &name,
                             std::vector<std::string> &members);

    QuoteLoadPorts ports_;
    std::shared_ptr<QuoteLoadHub> hub_;
    std::array<Shown, kProducts + 1> shown_;
};

} // namespace korz
