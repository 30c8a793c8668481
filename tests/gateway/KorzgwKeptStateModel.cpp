// What korzgw confirmed it keeps, and whose it is, over random sequences: a
// small model of the users of two firms (0001 and 0002, each with its
// manager; their IDs and names drawn from every byte the user record
// carries, the sample's own users among them), the number korzgw gives each
// person, their status and the day it takes effect, their trader quotas and
// what the day's deals used of them, the quotas each firm grants the others
// and what the deals between them used, their stored profiles, firm 0001's
// suspended FRA list and company quote ranges, and a dealer who stays logged
// on while his manager removes him. The model is driven beside the real
// korzgw through its message, file and control ports; korzgw is stopped,
// killed (SIGKILL) and started again between commands. Any write of a kept
// file may fail (no space, an I/O error at its open, write, sync or rename)
// or korzgw may die inside it (at any step of any file of the change, a
// user's removal's above all), through the store's fault points switched on
// in the running korzgw: a change whose write failed is refused and changes
// nothing; one that died is, after the restart, as before it or as after it,
// as the step says (the user table is a removal's record: once it is on disk
// the user is gone, and the start finishes what his removal takes). After
// every command korzgw's answer is the one the model predicts, and after
// every start korzgw starts and its quota, dealer quota, suspended list and
// range files say what the model holds.
//
// A user is the person korzgw numbered, not his ID: an ID removed and added
// again is another person, with a number never given before in his firm,
// none of the removed one's quotas, use or profile, before and after any
// restart; what the removed one's session sends after his removal (an
// upload, a deal, a login again) is refused.
//
// ctest runs a fixed seed at a size that keeps it short; RC_PARAMS (or
// scripts/model-tests.sh) runs it longer with any seed. The sequences that
// showed a fault are rows of their own.
#include "FaultPoints.h"
#include "FixedWidth.h"
#include "FolderBytes.h"
#include "GatewayProcess.h"
#include "GatewayTestSupport.h"
#include "LibraryChannels.h"
#include "TestFiles.h"
#include "stores/CsvTable.h"
#include "stores/FileCatalog.h"
#include "stores/GatewayData.h"
#include "stores/GatewayIo.h"
#include "stores/RecordConverter.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>
#include <rapidcheck/state.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>
// A namespace of its own: the area's tests compile as one unit.
namespace keptmodel
{

using korztest::FileTerminal;
using korztest::MsgTerminal;
using korztest::pad;

const size_t kQuotas = 9;
using Quotas = std::array<long long, kQuotas>;
// A line of the quota file: firm, number, ID, name, each quota and what is
// left of it, the result field, CR LF.
const size_t kQuotaLine = 27 + kQuotas * 24 + 3 + 2;
// A line of the dealer quota file: the counterparty, each quota and what is
// left of it, the result field, CR LF.
const size_t kDealerLine = 4 + kQuotas * 24 + 3 + 2;
// Quotas count in 10 000 yuan; an FRA deal's quantity is in 億.
const long long kUnitsPerYi = 10000;

// The firms the model changes, each through its manager's terminal.
struct FirmDesk {
    const char *firm, *manager, *password, *terminal, *fileTerminal;
};
const FirmDesk kFirmDesks[] = {{"0001", "manager1", "boss1111", "KORZT011", "KORZT013"},
                               {"0002", "manager2", "boss2222", "KORZT031", "KORZT033"}};
const char *const kFirms[] = {"0001", "0002"};
// Every dealer firm: the counterparties of a dealer quota declaration.
const char *const kAllFirms[] = {"0001", "0002", "0003", "0004", "0005"};
// The firm whose quotes the model's dealers take: no command of the model
// changes it, and it and its trader grant without bound (the model's copy of
// the sample), so a deal is bound by the dealer's quota and by what his firm
// grants it.
const char *const kCounterparty = "0004";
// The firms that may be suspended from 0001's FRA list (they trade FRA).
const char *const kFraFirms[] = {"0002", "0003", "0004"};

// What the model holds of a user of the two firms.
struct ModelUser {
    std::string firm, name, password, number;
    // Added today: he works from the next day on.
    bool pending = false;
    // Deleted from the next day on.
    bool deleting = false;
    // His login is refused ("0004").
    bool disabled = false;
    // The FRA desk's right, today's and the next day's.
    bool trades = true, tradesNext = true;
    // Zeros until declared.
    Quotas quotas{};
    // What today's deals used of them.
    Quotas used{};
    bool hasProfile = false;
    std::string profile;
};

// The dealer's terminal: who logged in there and stays on.
struct Session {
    bool on = false;
    std::string id, number, password;
    // His removal took effect while he stayed on.
    bool ended = false;
};

using FirmPair = std::pair<std::string, std::string>;

struct Model {
    // The users of the two firms but their managers.
    std::map<std::string, ModelUser> users;
    // Every ID korzgw holds besides them.
    std::set<std::string> others;
    // The highest number korzgw gave in each firm.
    std::map<std::string, long> numbered;
    // 0001's suspended FRA list and company ranges.
    std::vector<std::string> suspended;
    std::array<int, 4> ranges{};
    // What each of the two firms grants each other firm (zeros: none).
    std::map<FirmPair, Quotas> grants;
    // What the day's deals between two firms used (by the pair in order).
    std::map<FirmPair, Quotas> between;
    // The IDs of users removed: added again, they start afresh; and each
    // removed person (ID, firm, number).
    std::set<std::string> gone;
    std::vector<std::array<std::string, 3>> gonePeople;
    Session session;
    // The lines of each person's FRA deal query, by firm and number.
    std::map<std::string, int> dealt;
    // korzgw's database log starts afresh at the next commit (korzgw started
    // since the last commit, and took its log into the database file): its
    // header is written and synced before the commit's pages.
    bool logFresh = true;
    // A commit since korzgw started: a clean stop has a log to take into
    // the database file.
    bool logHolds = false;

    bool taken(const std::string &id) const { return users.count(id) || others.count(id); }
    std::string nextNumber(const std::string &firm) const
    {
        char text[8];
        std::snprintf(text, sizeof text, "%05ld", numbered.at(firm) + 1);
        return text;
    }
    Quotas &usedBetween(const std::string &a, const std::string &b)
    {
        return between[std::minmax(a, b)];
    }
    Quotas usedBetween(const std::string &a, const std::string &b) const
    {
        const auto u = between.find(std::minmax(a, b));
        return u == between.end() ? Quotas{} : u->second;
    }
    Quotas granted(const std::string &firm, const std::string &to) const
    {
        const auto g = grants.find({firm, to});
        return g == grants.end() ? Quotas{} : g->second;
    }
};

// The units an ID or a name is drawn from: bytes (every letter and digit,
// the table's and the file's separators, blanks, quotes, CR, LF, TAB) and
// Big5 characters (a second byte of "\" or "|" too, and full-width ones). A
// NUL is left out: a record holding one gets no answer through the client
// library, before korzgw's rules.
std::vector<std::string> units()
{
    std::vector<std::string> u = {",",  "%", "#", " ", "'", "\"", ".", "+", "\t", "-", "_",  "/",
                                  "\\", "*", "?", "&", "<", ">",  ";", ":", "|",  "!", "=",  "@",
                                  "(",  ")", "~", "`", "$", "^",  "[", "]", "{",  "}", "\r", "\n"};
    for (char c = 'a'; c <= 'z'; ++c)
        u.push_back(std::string(1, c));
    for (char c = 'A'; c <= 'Z'; ++c)
        u.push_back(std::string(1, c));
    for (char c = '0'; c <= '9'; ++c)
        u.push_back(std::string(1, c));
    // 王 林 許 功 Ａ １ and the full-width blank.
    for (const char *big5 : {"\xA4\xFD", "\xAA\x4C", "\xB3\x5C", "\xA5\x5C", "\xA2\xCF", "\xA2\xAF",
                             "\xA1\x40", "\xA6\x7C"})
        u.push_back(big5);
    return u;
}

// Text of at most width bytes, without a blank at either end (the records'
// fields are blank-padded and read trimmed), nonempty.
rc::Gen<std::string> textOf(size_t width)
{
    return rc::gen::map(
        rc::gen::suchThat(rc::gen::container<std::vector<std::string>>(rc::gen::elementOf(units())),
                          [width](const std::vector<std::string> &parts) {
                              std::string s;
                              for (const std::string &p : parts)
                                  s += p;
                              return !s.empty() && s.size() <= width && s.front() != ' ' &&
                                     s.back() != ' ';
                          }),
        [](const std::vector<std::string> &parts) {
            std::string s;
            for (const std::string &p : parts)
                s += p;
            return s;
        });
}

// What the user window can type: korzgw refuses a control byte (0002).
bool typable(const std::string &s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

std::string shown(const std::string &s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return "\"" + out + "\"";
}

std::string amount(long long units)
{
    char text[16];
    std::snprintf(text, sizeof text, "%012lld", units < 0 ? 0 : units);
    return text;
}

// Each quota and what is left of it, as the quota files show them.
std::string amounts(const Quotas &quotas, const Quotas &used)
{
    std::string text;
    for (size_t i = 0; i < kQuotas; ++i)
        text += amount(quotas[i]) + amount(quotas[i] - used[i]);
    return text;
}

// korzgw as the commands drive it: a process on a store and a copy of the
// sample data of its own, each firm's manager logged on while it runs, the
// dealers' terminals, its fault points at hand.
// A folder in memory where the system has one: what a model draws of the
// disk are korzgw's fault points, and a thousand commits' syncs of a real
// disk would only slow it.
inline std::string modelDir()
{
    char tmpl[] = "/dev/shm/korzgw-model-XXXXXX";
    const char *d = ::mkdtemp(tmpl);
    return d ? d : korztest::tempDir();
}

class Korzgw
{
  public:
    Korzgw() : dir_(modelDir()), data_(dir_ + "/data")
    {
        korztest::copyTree(korztest::kSampleDataDir, data_);
        // The sample with a manager for firm 0002, and a counterparty firm
        // (and its trader) that grant the model's firms without bound.
        const std::string gw = data_ + "/gateway/";
        amend(gw + "users.csv", "",
              "manager2,boss2222,0002,N,N,2148270095,Manager2,20004,company manager of 0002\n");
        amend(gw + "quotas.csv", "\ndealer4,200000,", "\ndealer4,900000000000,");
        for (const char *firm : kFirms)
            amend(gw + "dealerquotas.csv", std::string("\n0004,") + firm + ",500000,",
                  std::string("\n0004,") + firm + ",900000000000,");
        // A terminal for the dealer who visits while another stays on.
        amend(gw + "terminals.csv", "", "KORZT041,KORZT043\n");
    }
    ~Korzgw()
    {
        closeAll();
        gw_.kill();
        if (!kept_)
            korztest::removeTree(dir_);
    }
    // The store and log stay for a failing run.
    void keep() { kept_ = true; }
    const std::string &dir() const { return dir_; }

    // korzgw started and the managers logged on; the reason when not.
    std::string start()
    {
        closeAll();
        if (!gw_.start({"--data", data_, "--store", dir_ + "/store", "--log", dir_ + "/korzgw.log",
                        "--fault-control", dir_ + "/faults"}))
            return "korzgw did not start: " + gw_.error() + " (log " + dir_ + "/korzgw.log)";
        faults_.attach(dir_ + "/faults", gw_.pid());
        for (size_t i = 0; i < 2; ++i) {
            const FirmDesk &d = kFirmDesks[i];
            const std::string folder = dir_ + "/" + d.manager;
            if (managers_[i].open(d.terminal, folder, gw_.port()) != 0)
                return std::string("no message session for ") + d.manager;
            const std::string login = managers_[i].logIn(d.manager, d.password, d.firm);
            if (login.compare(0, 9, "0202 0000") != 0)
                return std::string(d.manager) + "'s login answered " + login;
            if (!managerFiles_[i].open(d.fileTerminal, folder, gw_.filePort()))
                return std::string("no file channel for ") + d.manager;
        }
        return std::string();
    }
    int stop()
    {
        closeAll();
        return gw_.stop();
    }
    void kill()
    {
        closeAll();
        gw_.kill();
    }
    // How korzgw ended by itself: "killed" (SIGKILL, as its fault point
    // does), "exit N", or "runs" when it did not within seconds.
    std::string ended()
    {
        const int code = gw_.exited(5000);
        const bool gone = gw_.pid() < 0;
        closeAll();
        return !gone ? "runs" : code < 0 ? "killed" : "exit " + std::to_string(code);
    }
    std::string control(const std::string &line) { return gw_.command(line); }
    const std::string &data() const { return data_; }
    std::string store() const { return dir_ + "/store"; }
    // The store made of these files (by their names in it) alone.
    void writeStore(const std::map<std::string, std::string> &files)
    {
        korztest::removeTree(store());
        for (const auto &f : files) {
            const size_t slash = f.first.rfind('/');
            korzgw::makeFolders(store() +
                                (slash == std::string::npos ? "" : "/" + f.first.substr(0, slash)));
            korztest::writeFileBytes(store() + "/" + f.first, f.second);
        }
    }
    // A start korzgw refuses: the reason its log gives ("cannot start: ..."),
    // empty when it started after all (and then runs).
    std::string refusedStart()
    {
        closeAll();
        if (gw_.start({"--data", data_, "--store", store(), "--log", dir_ + "/korzgw.log",
                       "--fault-control", dir_ + "/faults"}))
            return std::string();
        const std::string log = korztest::readFileBytes(dir_ + "/korzgw.log");
        const size_t at = log.rfind("cannot start: ");
        return at == std::string::npos ? "no reason: " + gw_.error()
                                       : log.substr(at, log.find('\n', at) - at);
    }
    // The lines of the FRA deal query of a person of the firm (its manager's
    // query of his firm and number, 0520, and the file of its answer);
    // -1 with a refusal.
    int dealLines(const std::string &firm, const std::string &number)
    {
        const std::string code = request(firm, "0520", firm + number, "0521");
        if (code == "0001")
            return 0;
        std::string bytes;
        if (code != "0000" || managerDownload(firm, "520", bytes) != "0000")
            return -1;
        int lines = 0;
        for (size_t at = bytes.find("\r\n"); at != std::string::npos;
             at = bytes.find("\r\n", at + 2))
            ++lines;
        return lines;
    }

    // The point fails (or kills) the next time korzgw comes to it.
    bool failOnce(const std::string &point, int failure)
    {
        return faults_.failOnce(point, failure);
    }
    void disable(const std::string &point) { faults_.disable(point); }

    // A manager's record and the error code of its answer (funAnswer).
    std::string request(const std::string &firm, const std::string &code, const std::string &body,
                        const std::string &funAnswer, std::string *answer = nullptr)
    {
        MsgTerminal &t = managers_[index(firm)];
        t.send(korzgw::RecordConverter::msgName(code), korztest::recordLine(code, body));
        return answerTo(t, funAnswer, answer);
    }
    std::string managerUpload(const std::string &firm, const std::string &code,
                              const std::string &bytes)
    {
        return managerFiles_[index(firm)].upload(code, bytes);
    }
    std::string managerDownload(const std::string &firm, const std::string &code,
                                std::string &bytes)
    {
        return managerFiles_[index(firm)].download(code, bytes);
    }

    // The dealers' terminals: one where a user stays on, one he visits.
    enum Desk { Staying, Visiting };

    // A user logs in at a dealer's terminal, on a session of its own: the
    // login's codes.
    std::string logIn(Desk at, const std::string &id, const std::string &password,
                      const std::string &firm)
    {
        logOut(at);
        Dealer &d = dealers_[at];
        if (d.msg.open(d.terminal, dir_ + "/" + d.terminal, gw_.port()) != 0)
            return "no message session";
        return d.msg.logIn(id, password, firm);
    }
    // A login again on the staying dealer's session as it is.
    std::string logInAgain(const std::string &id, const std::string &password,
                           const std::string &firm)
    {
        MsgTerminal &t = dealers_[Staying].msg;
        if (t.send("L01", korztest::loginLine(id, password, firm)) != 0)
            return "not sent";
        const std::string first = "0202 " + answerTo(t, "0202");
        return first == "0202 0000" ? first + ", 0202 " + answerTo(t, "0202") : first;
    }
    FileTerminal &dealerFiles(Desk at)
    {
        Dealer &d = dealers_[at];
        if (!d.files.h)
            d.files.open(d.fileTerminal, dir_ + "/" + d.terminal, gw_.filePort());
        return d.files;
    }
    // The dealer's FRA trade window (1201) takes the quote: the error code of
    // the answer 1202 and, when that took it, of the deal notice 1220.
    std::string trade(const std::string &book, int quantity)
    {
        ++trades_;
        char numbers[16];
        std::snprintf(numbers, sizeof numbers, "%05dT%04d", trades_, trades_);
        char qty[8];
        std::snprintf(qty, sizeof qty, "%03d", quantity);
        MsgTerminal &t = dealers_[Staying].msg;
        t.send(korzgw::RecordConverter::msgName("1201"),
               korztest::recordLine("1201",
                                    std::string("N") + numbers + pad(book, 5) + "001.6900" + qty));
        const std::string ack = answerTo(t, "1202");
        return ack == "0000" ? ack + " " + answerTo(t, "1220") : ack;
    }
    // The error code of the record that cut the dealer's login off (0204),
    // past what came before it.
    std::string cutOff(Desk at)
    {
        MsgTerminal &t = dealers_[at].msg;
        for (int i = 0; i < 200; ++i) {
            const std::string line = t.recv();
            if (line.size() >= 24 && line.substr(2, 4) == "0204")
                return line.substr(20, 4);
            if (line == "nothing" || line.compare(0, 5, "error") == 0)
                return "no 0204: " + line;
        }
        return "no 0204";
    }
    void logOut(Desk at)
    {
        dealers_[at].files.close();
        dealers_[at].msg.close();
    }

  private:
    static size_t index(const std::string &firm) { return firm == kFirmDesks[1].firm ? 1 : 0; }
    // The error code of the next record funAnswer on the terminal, past the
    // broadcasts before it.
    static std::string answerTo(MsgTerminal &t, const std::string &funAnswer,
                                std::string *answer = nullptr)
    {
        for (int i = 0; i < 200; ++i) {
            const std::string line = t.recv();
            if (line.size() >= 24 && line.substr(2, 4) == funAnswer) {
                if (answer)
                    *answer = line;
                return line.substr(20, 4);
            }
            if (line == "nothing" || line.compare(0, 5, "error") == 0)
                return "no " + funAnswer + ": " + line;
        }
        return "no " + funAnswer;
    }
    // The file with its text after `after` (or at its end) made `with`.
    static void amend(const std::string &path, const std::string &after, const std::string &with)
    {
        std::string text = korztest::readFileBytes(path);
        const size_t at = after.empty() ? text.size() : text.find(after);
        if (at != std::string::npos)
            text.replace(at, after.size(), with);
        korztest::writeFileBytes(path, text);
    }
    void closeAll()
    {
        logOut(Staying);
        logOut(Visiting);
        for (size_t i = 0; i < 2; ++i) {
            managerFiles_[i].close();
            managers_[i].close();
        }
    }

    std::string dir_, data_;
    bool kept_ = false;
    korztest::GatewayProcess gw_;
    korztest::FaultControl faults_;
    MsgTerminal managers_[2];
    FileTerminal managerFiles_[2];
    struct Dealer {
        const char *terminal, *fileTerminal;
        MsgTerminal msg;
        FileTerminal files;
    } dealers_[2] = {{"KORZT021", "KORZT023", {}, {}}, {"KORZT041", "KORZT043", {}, {}}};
    int trades_ = 0;
};

// The user update 0401 of a manager for a user of his firm.
std::string update(char action, const std::string &firm, const std::string &id,
                   const std::string &password, const std::string &name)
{
    return pad("", 5) + pad(id, 8) + pad(password, 8) + firm + pad(name, 10) + pad("", 8) +
           pad("", 12) + "02 " + pad("2345", 10) + pad("", 5) + "0000000015" + "A" + "A" + "00000" +
           std::string(1, action);
}

// The firm's quota file (022) against the model: each user's number, name,
// quotas and what is left of them.
void compareQuotaFile(const Model &m, Korzgw &k, const std::string &firm, std::ostream &out)
{
    std::string bytes;
    const std::string status = k.managerDownload(firm, "022", bytes);
    // Lines of a width of their own (a name may hold CR LF).
    if (status != "0000" || bytes.size() % kQuotaLine != 0) {
        out << "the quota file of " << firm << " answered " << status << " with " << bytes.size()
            << " bytes; ";
        return;
    }
    std::map<std::string, std::string> lines;
    for (size_t at = 0; at < bytes.size(); at += kQuotaLine) {
        const std::string line = bytes.substr(at, kQuotaLine);
        std::string id = line.substr(9, 8);
        id.erase(id.find_last_not_of(' ') + 1);
        lines[id] = line;
    }
    for (const auto &u : m.users) {
        if (u.second.firm != firm)
            continue;
        const auto line = lines.find(u.first);
        if (line == lines.end()) {
            out << "korzgw lists no user " << shown(u.first) << "; ";
            continue;
        }
        std::string name = line->second.substr(17, 10);
        name.erase(name.find_last_not_of(' ') + 1);
        if (name != u.second.name)
            out << shown(u.first) << " is named " << shown(name) << ", not " << shown(u.second.name)
                << "; ";
        if (line->second.substr(4, 5) != u.second.number)
            out << shown(u.first) << " has the number " << line->second.substr(4, 5) << ", not "
                << u.second.number << "; ";
        const std::string want = amounts(u.second.quotas, u.second.used);
        for (size_t i = 0; i < kQuotas; ++i)
            if (line->second.compare(27 + i * 24, 24, want, i * 24, 24) != 0)
                out << shown(u.first) << "'s quota " << i << " and what is left of it are "
                    << line->second.substr(27 + i * 24, 24) << ", not " << want.substr(i * 24, 24)
                    << "; ";
    }
    for (const auto &l : lines)
        if (!m.users.count(l.first) && !m.others.count(l.first))
            out << "korzgw lists " << shown(l.first) << ", whom the model does not hold; ";
}

// The firm's dealer quota file (025) against the model: what it grants every
// other firm and what is left of it.
void compareDealerFile(const Model &m, Korzgw &k, const std::string &firm, std::ostream &out)
{
    std::string bytes;
    const std::string status = k.managerDownload(firm, "025", bytes);
    std::string want;
    for (const char *other : kAllFirms)
        if (firm != other)
            want += std::string(other) +
                    amounts(m.granted(firm, other), m.usedBetween(firm, other)) + " 00\r\n";
    if (status != "0000" || bytes != want)
        out << "the dealer quota file of " << firm << " is [" << status << " " << shown(bytes)
            << "], not " << shown(want) << "; ";
}

// Everything korzgw's queries say of what the model holds: the firms' quota
// and dealer quota files, 0001's suspended list and company ranges. Empty
// when they agree.
std::string disagreement(const Model &m, Korzgw &k)
{
    std::ostringstream out;
    for (const char *firm : kFirms) {
        compareQuotaFile(m, k, firm, out);
        compareDealerFile(m, k, firm, out);
    }
    // The suspended FRA list of the firm (027).
    std::string bytes;
    const std::string listed = k.managerDownload("0001", "027", bytes);
    std::string expected;
    for (const std::string &c : m.suspended)
        expected += c + "\r\n";
    if (listed != "0000" || bytes != expected)
        out << "the suspended list is [" << listed << " " << shown(bytes) << "], not "
            << shown(expected) << "; ";
    // The company ranges (0410): the firm's entry.
    std::string answer;
    const std::string code = k.request("0001", "0409", "", "0410", &answer);
    char want[32];
    std::snprintf(want, sizeof want, "0001%03d%03d%03d%03d", m.ranges[0], m.ranges[1], m.ranges[2],
                  m.ranges[3]);
    bool found = false;
    for (size_t at = 27; at + 16 <= answer.size(); at += 16)
        found = found || answer.compare(at, 16, want) == 0;
    if (code != "0000" || !found)
        out << "the range list is [" << code << " " << shown(answer) << "], without " << want
            << "; ";
    return out.str();
}

using Command = rc::state::Command<Model, Korzgw>;

void agrees(const Model &m, Korzgw &k)
{
    const std::string said = disagreement(m, k);
    if (!said.empty())
        k.keep();
    RC_ASSERT(said == std::string());
}

// The firm of a drawn command.
rc::Gen<std::string> someFirm()
{
    return rc::gen::elementOf(std::vector<std::string>(std::begin(kFirms), std::end(kFirms)));
}

// An ID to add: few of them, so that removals and re-adds collide: one
// removed (most often), one of the sample's, one a user window is often
// given, or any text.
rc::Gen<std::string> newId(const Model &m)
{
    const std::vector<std::string> known = {"dealer1", "newuser", "dealer2", "backoff2", "retired",
                                            "a,b",     "#a",      "chen.w",  "lin w",    "o'neil",
                                            "a+b",     "100%",    "q",       "Z9"};
    if (m.gone.empty())
        return rc::gen::weightedOneOf<std::string>(
            {{2, textOf(8)}, {3, rc::gen::elementOf(known)}});
    return rc::gen::weightedOneOf<std::string>(
        {{2, textOf(8)},
         {3, rc::gen::elementOf(known)},
         {5, rc::gen::elementOf(std::vector<std::string>(m.gone.begin(), m.gone.end()))}});
}

// A user of the model, drawn.
rc::Gen<std::string> someUser(const Model &m)
{
    if (m.users.empty())
        RC_DISCARD("no user to pick");
    std::vector<std::string> ids;
    for (const auto &u : m.users)
        ids.push_back(u.first);
    return rc::gen::elementOf(ids);
}

// The error code of a login under this ID and password as the model holds
// its user: "0000", "0003" (no such user working today, or another
// password), "0004" (disabled).
std::string loginCode(const Model &m, const std::string &id, const std::string &password)
{
    const auto u = m.users.find(id);
    if (u == m.users.end() || u->second.pending || u->second.password != password)
        return "0003";
    return u->second.disabled ? "0004" : "0000";
}

// One of these users most often; any user else.
rc::Gen<std::string> oneOf(const Model &m, const std::vector<std::string> &these)
{
    if (these.empty())
        return someUser(m);
    return rc::gen::weightedOneOf<std::string>({{3, rc::gen::elementOf(these)}, {1, someUser(m)}});
}

// A user who holds quotas, most often.
rc::Gen<std::string> quotaHolder(const Model &m)
{
    std::vector<std::string> holders;
    for (const auto &u : m.users)
        if (u.second.quotas != Quotas{})
            holders.push_back(u.first);
    return oneOf(m, holders);
}

// A user where people collide, most often: the dealer who stays on, one
// added again under a removed ID, one whom today's deals charged, or the
// one with his firm's highest number.
rc::Gen<std::string> collidingUser(const Model &m)
{
    std::vector<std::string> colliding;
    std::map<std::string, std::string> highest;
    for (const auto &u : m.users) {
        if ((m.session.on && !m.session.ended && m.session.id == u.first) ||
            m.gone.count(u.first) || u.second.used != Quotas{})
            colliding.push_back(u.first);
        std::string &h = highest[u.second.firm];
        if (h.empty() || m.users.at(h).number < u.second.number)
            h = u.first;
    }
    for (const auto &h : highest)
        colliding.push_back(h.second);
    return oneOf(m, colliding);
}

// A user added again under a removed ID, most often: what korzgw kept of
// the removed one would show in his quotas.
rc::Gen<std::string> readded(const Model &m)
{
    std::vector<std::string> again;
    for (const auto &u : m.users)
        if (m.gone.count(u.first))
            again.push_back(u.first);
    if (again.empty())
        return collidingUser(m);
    return rc::gen::weightedOneOf<std::string>(
        {{4, rc::gen::elementOf(again)}, {1, collidingUser(m)}});
}

// A user who may log in today, most often.
rc::Gen<std::string> loginable(const Model &m)
{
    std::vector<std::string> may;
    for (const auto &u : m.users)
        if (loginCode(m, u.first, u.second.password) == "0000")
            may.push_back(u.first);
    return oneOf(m, may);
}

// A user to remove: the dealer who stays on, most often.
rc::Gen<std::string> removable(const Model &m)
{
    if (!m.session.on || m.session.ended || !m.users.count(m.session.id))
        return collidingUser(m);
    return rc::gen::weightedOneOf<std::string>(
        {{4, rc::gen::just(m.session.id)}, {1, collidingUser(m)}});
}

// Every user who works today logs in at the visiting terminal and fetches
// his stored profile, the one the model holds (0002: none); the dealer who
// stays on stays on.
void profilesAsHeld(const Model &m, Korzgw &k)
{
    for (const auto &u : m.users) {
        if (loginCode(m, u.first, u.second.password) != "0000" ||
            (m.session.on && !m.session.ended && m.session.id == u.first))
            continue;
        const std::string login =
            k.logIn(Korzgw::Visiting, u.first, u.second.password, u.second.firm);
        RC_ASSERT(login.compare(0, 9, "0202 0000") == 0);
        std::string bytes;
        const std::string fetched =
            k.dealerFiles(Korzgw::Visiting).download("U01", bytes) + " " + bytes;
        k.logOut(Korzgw::Visiting);
        const std::string held = u.second.hasProfile ? "0000 " + u.second.profile : "0002 ";
        if (fetched != held)
            k.keep();
        RC_ASSERT(fetched == held);
    }
}

// Every person's FRA deal query, a removed one's too, lists his deals of the
// day and no other person's: the day's deals follow the number, not the ID.
void dealsAsHeld(const Model &m, Korzgw &k)
{
    std::set<std::pair<std::string, std::string>> people;
    for (const auto &u : m.users)
        people.insert({u.second.firm, u.second.number});
    for (const auto &gone : m.gonePeople)
        people.insert({gone[1], gone[2]});
    std::ostringstream out;
    for (const auto &p : people) {
        const auto held = m.dealt.find(p.first + p.second);
        const int want = held == m.dealt.end() ? 0 : held->second;
        const int lines = k.dealLines(p.first, p.second);
        if (lines != want)
            out << p.first << " " << p.second << "'s deal query lists " << lines << ", not " << want
                << "; ";
    }
    if (!out.str().empty())
        k.keep();
    RC_ASSERT(out.str() == std::string());
}

// korzgw started again (after it ended by itself, or a kill) and as the
// model holds, each person's deals too; after a write korzgw died in, every
// profile too.
void startsAsHeld(const Model &m, Korzgw &k, bool profiles = false)
{
    const std::string failed = k.start();
    if (!failed.empty())
        k.keep();
    RC_ASSERT(failed == std::string());
    agrees(m, k);
    dealsAsHeld(m, k);
    if (profiles)
        profilesAsHeld(m, k);
}

// A command that changes what korzgw keeps: whether it commits a
// transaction of korzgw's database, the answer it expects when its commit is
// done or refused, and what it sends (the answer korzgw gave, in the form
// expect() names).
struct Change : Command {
    virtual bool commits(const Model &m) const = 0;
    // What the change makes of the model once it is kept.
    virtual void take(Model &m) const = 0;
    void apply(Model &m) const override
    {
        const bool committed = commits(m);
        take(m);
        if (committed) {
            m.logFresh = false;
            m.logHolds = true;
        }
    }
    virtual std::string expect(const Model &m, bool refused) const = 0;
    virtual std::string send(const Model &m, Korzgw &k) const = 0;
    void run(const Model &m, Korzgw &k) const override
    {
        RC_ASSERT(send(m, k) == expect(m, false));
    }
};

// Quotas as a declaration gives them: now and then none at all, which any
// use of today's deals is above ("03"), else each of any size.
rc::Gen<Quotas> someQuotas()
{
    return rc::gen::weightedOneOf<Quotas>(
        {{1, rc::gen::just(Quotas{})},
         {3, rc::gen::exec([] {
              Quotas quotas;
              for (long long &q : quotas)
                  q = *rc::gen::oneOf(rc::gen::inRange<long long>(0, 100000),
                                      rc::gen::inRange<long long>(0, 1000000000000LL));
              return quotas;
          })}});
}

// A manager adds a user to his firm from the next day (0401 I).
struct AddUser : Change {
    std::string firm, id, name, password;
    explicit AddUser(const Model &m)
        : firm(*someFirm()), id(*newId(m)), name(*textOf(10)),
          password("pw" + std::to_string(*rc::gen::inRange(100000, 999999)))
    {
    }
    AddUser(std::string f, std::string i, std::string n, std::string p)
        : firm(std::move(f)), id(std::move(i)), name(std::move(n)), password(std::move(p))
    {
    }
    // To firm 0001.
    AddUser(std::string i, std::string n, std::string p)
        : AddUser(kFirms[0], std::move(i), std::move(n), std::move(p))
    {
    }

    std::string answer(const Model &m) const
    {
        return !typable(id) || !typable(name) ? "0002" : m.taken(id) ? "0014" : "0000";
    }
    bool commits(const Model &m) const override { return answer(m) == "0000"; }
    std::string expect(const Model &m, bool refused) const override
    {
        return refused ? "9002" : answer(m);
    }
    void take(Model &m) const override
    {
        if (answer(m) != "0000")
            return;
        ModelUser u;
        u.firm = firm;
        u.name = name;
        u.password = password;
        // A number never given before in the firm.
        u.number = m.nextNumber(firm);
        m.numbered[firm] += 1;
        u.pending = true;
        m.users[id] = u;
    }
    std::string send(const Model &, Korzgw &k) const override
    {
        return k.request(firm, "0401", update('I', firm, id, password, name), "0402");
    }
    void show(std::ostream &os) const override
    {
        os << "add " << shown(id) << " to " << firm << " named " << shown(name);
    }
};

// His manager deletes a user from the next day (0401 D).
struct DeleteUser : Change {
    std::string id;
    explicit DeleteUser(const Model &m) : id(*removable(m)) {}
    explicit DeleteUser(std::string i) : id(std::move(i)) {}

    void checkPreconditions(const Model &m) const override { RC_PRE(m.users.count(id) != 0u); }
    bool commits(const Model &) const override { return true; }
    std::string expect(const Model &, bool refused) const override
    {
        return refused ? "9002" : "0000";
    }
    void take(Model &m) const override { m.users[id].deleting = true; }
    std::string send(const Model &m, Korzgw &k) const override
    {
        const ModelUser &u = m.users.at(id);
        return k.request(u.firm, "0401", update('D', u.firm, id, "", u.name), "0402");
    }
    void show(std::ostream &os) const override { os << "delete " << shown(id); }
};

// His manager renames a user, his quotas' holder most often (0401 M, every
// desk's right from the next day, active today): a deletion not yet taken
// effect is withdrawn.
struct RenameUser : Change {
    std::string id, name;
    explicit RenameUser(const Model &m) : id(*quotaHolder(m)), name(*textOf(10)) {}
    RenameUser(std::string i, std::string n) : id(std::move(i)), name(std::move(n)) {}

    void checkPreconditions(const Model &m) const override { RC_PRE(m.users.count(id) != 0u); }
    bool commits(const Model &) const override { return typable(name); }
    std::string expect(const Model &, bool refused) const override
    {
        return refused ? "9002" : typable(name) ? "0000" : "0002";
    }
    void take(Model &m) const override
    {
        if (!typable(name))
            return;
        ModelUser &u = m.users[id];
        u.name = name;
        u.deleting = false;
        u.tradesNext = true;
        if (!u.pending)
            u.disabled = false;
    }
    std::string send(const Model &m, Korzgw &k) const override
    {
        const ModelUser &u = m.users.at(id);
        return k.request(u.firm, "0401", update('M', u.firm, id, "", name), "0402");
    }
    void show(std::ostream &os) const override
    {
        os << "rename " << shown(id) << " to " << shown(name);
    }
};

// A manager's declaration of one line, its key and then the quotas, as the
// quota window makes it (the change file, its notice 0105, the result file):
// the notice's answer and the line's verdict in the result file.
std::string declared(Korzgw &k, const std::string &firm, const char *change, const char *result,
                     std::string line, const Quotas &quotas)
{
    for (long long q : quotas)
        line += amount(q);
    const std::string uploaded = k.managerUpload(firm, change, line + "\r\n");
    if (uploaded != "0000")
        return "the upload answered " + uploaded;
    const std::string code = k.request(firm, "0105", change, "0106");
    if (code.size() != 4)
        return code;
    std::string bytes;
    const std::string fetched = k.managerDownload(firm, result, bytes);
    if (fetched != "0000")
        return code + ", the result file answered " + fetched;
    return code + " " + bytes.substr(bytes.size() < 4 ? 0 : bytes.size() - 4, 2);
}

// The verdict of a declared line whose quotas the day's deals used so: "03"
// for one below what they used, else "00".
std::string withinUse(const Quotas &quotas, const Quotas &used)
{
    for (size_t i = 0; i < kQuotas; ++i)
        if (quotas[i] < used[i])
            return "03";
    return "00";
}

// What a declaration of one line with this verdict answers: a refused one's
// taken line is "05", a line it rejected keeps why.
std::string declaration(const std::string &verdict, bool refused)
{
    return (refused ? "9002 " : "0000 ") +
           (refused && verdict == "00" ? std::string("05") : verdict);
}

// A manager declares the trader quotas of a user of his firm (upload 020,
// notice 0105), named by firm and number; now and then of a person removed,
// under his number, which names nobody now ("01").
struct DeclareQuotas : Change {
    std::string id;
    Quotas quotas;
    // A removed person: ID, firm, number.
    bool removed = false;
    std::array<std::string, 3> person;
    explicit DeclareQuotas(const Model &m) : quotas(*someQuotas())
    {
        removed = !m.gonePeople.empty() && *rc::gen::inRange(0, 4) == 0;
        if (removed)
            person = *rc::gen::elementOf(m.gonePeople);
        else
            id = *readded(m);
    }
    DeclareQuotas(std::string i, Quotas q) : id(std::move(i)), quotas(q) {}
    DeclareQuotas(std::string i, long long each) : id(std::move(i)) { quotas.fill(each); }

    void checkPreconditions(const Model &m) const override
    {
        const bool known = removed ? std::find(m.gonePeople.begin(), m.gonePeople.end(), person) !=
                                         m.gonePeople.end()
                                   : m.users.count(id) != 0u;
        RC_PRE(known);
    }
    // "00", "01" for a number that names none of the firm's users, or "03"
    // for a quota below what today's deals used of it.
    std::string verdict(const Model &m) const
    {
        return removed ? "01" : withinUse(quotas, m.users.at(id).used);
    }
    // Only a line taken is kept.
    bool commits(const Model &m) const override { return verdict(m) == "00"; }
    std::string expect(const Model &m, bool refused) const override
    {
        return declaration(verdict(m), refused);
    }
    void take(Model &m) const override
    {
        if (verdict(m) == "00")
            m.users[id].quotas = quotas;
    }
    std::string send(const Model &m, Korzgw &k) const override
    {
        const std::string who = removed ? person[0] : id;
        const std::string firm = removed ? person[1] : m.users.at(id).firm;
        const std::string number = removed ? person[2] : m.users.at(id).number;
        const std::string key =
            firm + number + pad(who, 8) + pad(removed ? "" : m.users.at(id).name, 10);
        return declared(k, firm, "020", "021", key, quotas);
    }
    void show(std::ostream &os) const override
    {
        if (removed)
            os << "declare quotas of removed " << shown(person[0]) << " " << person[2] << " from "
               << quotas[0];
        else
            os << "declare quotas of " << shown(id) << " from " << quotas[0];
    }
};

// A manager declares what his firm grants a counterparty (upload 023,
// notice 0105).
struct DeclareDealerQuotas : Change {
    std::string firm, counterparty;
    Quotas quotas;
    explicit DeclareDealerQuotas(const Model &)
        : firm(*someFirm()), counterparty(*rc::gen::elementOf(std::vector<std::string>(
                                 std::begin(kAllFirms), std::end(kAllFirms)))),
          quotas(*someQuotas())
    {
    }

    // "01" for his own firm, "03" below what today's deals between the two
    // used, "00".
    std::string verdict(const Model &m) const
    {
        return counterparty == firm ? "01" : withinUse(quotas, m.usedBetween(firm, counterparty));
    }
    bool commits(const Model &m) const override { return verdict(m) == "00"; }
    std::string expect(const Model &m, bool refused) const override
    {
        return declaration(verdict(m), refused);
    }
    void take(Model &m) const override
    {
        if (verdict(m) == "00")
            m.grants[{firm, counterparty}] = quotas;
    }
    std::string send(const Model &, Korzgw &k) const override
    {
        return declared(k, firm, "023", "024", counterparty, quotas);
    }
    void show(std::ostream &os) const override
    {
        os << firm << " grants " << counterparty << " from " << quotas[0];
    }
};

// manager1 replaces 0001's suspended FRA list (upload 026, notice 0105).
struct SuspendFirms : Change {
    std::vector<std::string> firms;
    explicit SuspendFirms(const Model &)
        : firms(*rc::gen::unique<std::vector<std::string>>(rc::gen::elementOf(
              std::vector<std::string>(std::begin(kFraFirms), std::end(kFraFirms)))))
    {
    }

    bool commits(const Model &) const override { return true; }
    std::string expect(const Model &, bool refused) const override
    {
        return refused ? "9002" : "0000";
    }
    void take(Model &m) const override
    {
        m.suspended = firms;
        std::sort(m.suspended.begin(), m.suspended.end());
    }
    std::string send(const Model &, Korzgw &k) const override
    {
        std::string bytes;
        for (const std::string &f : firms)
            bytes += f + "\r\n";
        const std::string uploaded = k.managerUpload("0001", "026", bytes);
        return uploaded != "0000" ? "the upload answered " + uploaded
                                  : k.request("0001", "0105", "026", "0106");
    }
    void show(std::ostream &os) const override
    {
        os << "suspend";
        for (const std::string &f : firms)
            os << " " << f;
    }
};

// manager1 sets 0001's company quote ranges (0407).
struct SetRanges : Change {
    std::array<int, 4> ranges;
    explicit SetRanges(const Model &)
    {
        for (int &r : ranges)
            r = *rc::gen::inRange(0, 1000);
    }

    bool commits(const Model &) const override { return true; }
    std::string expect(const Model &, bool refused) const override
    {
        return refused ? "9002" : "0000";
    }
    void take(Model &m) const override { m.ranges = ranges; }
    std::string send(const Model &, Korzgw &k) const override
    {
        char body[32];
        std::snprintf(body, sizeof body, "0001%03d%03d%03d%03d", ranges[0], ranges[1], ranges[2],
                      ranges[3]);
        return k.request("0001", "0407", body, "0408");
    }
    void show(std::ostream &os) const override
    {
        os << "ranges " << ranges[0] << " " << ranges[1] << " " << ranges[2] << " " << ranges[3];
    }
};

// A user logs in at the visiting terminal, on a new session: taken when he
// works today; then his stored profile is fetched and, when drawn, replaced
// (the answer of the upload, "none" without one); he logs out. Not the
// dealer who stays on (that would cut his session off).
struct LogIn : Change {
    std::string id;
    bool upload;
    std::string profile;
    explicit LogIn(const Model &m)
        : id(*collidingUser(m)), upload(*rc::gen::element(true, true, true, false)),
          profile(*rc::gen::container<std::string>(rc::gen::arbitrary<char>()))
    {
    }
    LogIn(std::string i, std::string p) : id(std::move(i)), upload(!p.empty()), profile(p) {}

    void checkPreconditions(const Model &m) const override
    {
        RC_PRE(m.users.count(id) != 0u);
        RC_PRE(!m.session.on || m.session.ended || m.session.id != id);
    }
    bool uploads(const Model &m) const
    {
        return loginCode(m, id, m.users.at(id).password) == "0000" && upload && !profile.empty();
    }
    bool commits(const Model &m) const override { return uploads(m); }
    std::string expect(const Model &m, bool refused) const override
    {
        return refused ? "0004" : uploads(m) ? "0000" : "none";
    }
    void take(Model &m) const override
    {
        if (uploads(m)) {
            m.users[id].hasProfile = true;
            m.users[id].profile = profile;
        }
    }
    std::string send(const Model &m, Korzgw &k) const override
    {
        const ModelUser &u = m.users.at(id);
        const std::string login = k.logIn(Korzgw::Visiting, id, u.password, u.firm);
        const std::string code = loginCode(m, id, u.password);
        RC_ASSERT(login.substr(0, 9) == "0202 " + code);
        if (code != "0000") {
            k.logOut(Korzgw::Visiting);
            return "none";
        }
        std::string bytes;
        const std::string fetched = k.dealerFiles(Korzgw::Visiting).download("U01", bytes);
        if (u.hasProfile) {
            RC_ASSERT(fetched == std::string("0000"));
            RC_ASSERT(bytes == u.profile);
        } else {
            RC_ASSERT(fetched == std::string("0002"));
        }
        const std::string uploaded =
            uploads(m) ? k.dealerFiles(Korzgw::Visiting).upload("U01", profile) : "none";
        k.logOut(Korzgw::Visiting);
        return uploaded;
    }
    void show(std::ostream &os) const override
    {
        os << "log in " << shown(id);
        if (upload)
            os << ", upload a profile of " << profile.size() << " bytes";
        os << ", log out";
    }
};

// A user logs in at the dealer's terminal and stays on.
struct StayOn : Command {
    std::string id;
    explicit StayOn(const Model &m) : id(*loginable(m)) {}
    explicit StayOn(std::string i) : id(std::move(i)) {}

    void checkPreconditions(const Model &m) const override { RC_PRE(m.users.count(id) != 0u); }
    void apply(Model &m) const override
    {
        const ModelUser &u = m.users.at(id);
        m.session = Session();
        if (loginCode(m, id, u.password) == "0000")
            m.session = Session{true, id, u.number, u.password, false};
    }
    void run(const Model &m, Korzgw &k) const override
    {
        const ModelUser &u = m.users.at(id);
        const std::string login = k.logIn(Korzgw::Staying, id, u.password, u.firm);
        RC_ASSERT(login.substr(0, 9) == "0202 " + loginCode(m, id, u.password));
    }
    void show(std::ostream &os) const override { os << "log in " << shown(id) << " and stay on"; }
};

// The dealer who stays on uploads his profile: stored for him, or refused
// ("0004") once his removal took effect.
struct Upload : Command {
    std::string profile =
        *rc::gen::nonEmpty(rc::gen::container<std::string>(rc::gen::arbitrary<char>()));
    Upload() = default;
    explicit Upload(std::string p) : profile(std::move(p)) {}

    void checkPreconditions(const Model &m) const override { RC_PRE(m.session.on); }
    void apply(Model &m) const override
    {
        if (m.session.ended)
            return;
        m.users[m.session.id].hasProfile = true;
        m.users[m.session.id].profile = profile;
    }
    void run(const Model &m, Korzgw &k) const override
    {
        RC_ASSERT(k.dealerFiles(Korzgw::Staying).upload("U01", profile) ==
                  std::string(m.session.ended ? "0004" : "0000"));
    }
    void show(std::ostream &os) const override
    {
        os << "the dealer on uploads a profile of " << profile.size() << " bytes";
    }
};

// The dealer who stays on takes a quote of the counterparty firm (put on the
// book by the control's fra-quote) whole. Refused ("0004") once his removal
// took effect, or without the FRA desk's right; the deal notice refuses it
// beyond his own quota ("0010") or beyond what his firm grants the
// counterparty ("0045"); dealt, it uses both.
struct TakeQuote : Command {
    int quantity = *rc::gen::inRange(1, 4);
    TakeQuote() = default;
    explicit TakeQuote(int q) : quantity(q) {}

    void checkPreconditions(const Model &m) const override { RC_PRE(m.session.on); }
    std::string outcome(const Model &m) const
    {
        if (m.session.ended || !m.users.at(m.session.id).trades)
            return "0004";
        const ModelUser &u = m.users.at(m.session.id);
        const long long units = quantity * kUnitsPerYi;
        if (units > u.quotas[0] - u.used[0])
            return "0000 0010";
        if (units > m.granted(u.firm, kCounterparty)[0] - m.usedBetween(u.firm, kCounterparty)[0])
            return "0000 0045";
        return "0000 0000";
    }
    void apply(Model &m) const override
    {
        if (outcome(m) != "0000 0000")
            return;
        ModelUser &u = m.users[m.session.id];
        u.used[0] += quantity * kUnitsPerYi;
        m.usedBetween(u.firm, kCounterparty)[0] += quantity * kUnitsPerYi;
        ++m.dealt[u.firm + u.number];
    }
    void run(const Model &m, Korzgw &k) const override
    {
        const std::string quote = k.control(std::string("fra-quote ") + kCounterparty +
                                            " 01 0306 S " + std::to_string(quantity) + " 1.69");
        RC_ASSERT(quote.compare(0, 3, "OK ") == 0);
        RC_ASSERT(k.trade(quote.substr(3), quantity) == outcome(m));
    }
    void show(std::ostream &os) const override
    {
        os << "the dealer on buys " << quantity << " FRA of " << kCounterparty;
    }
};

// The dealer who stays on takes a quote, and the day store's write of the
// deal's pass fails or korzgw dies in it (the pass's lines appended to the
// journal, their sync, the mark written over after them): the deal is told
// to nobody and korzgw ends ("exit 3" for a failure, "killed"); the start
// after it has the deal (its lines were written before the step) or not
// (the append itself), never a part of it: the dealer's quota use, his
// firm's and his deal query as the model holds them.
struct FaultyDeal : Command {
    TakeQuote take;
    std::string step = *rc::gen::element<std::string>("append", "appendsync", "overwrite");
    int failure = *rc::gen::element(0, EIO);
    FaultyDeal() = default;
    explicit FaultyDeal(const Model &) {}
    FaultyDeal(int quantity, std::string s, int f) : take(quantity), step(std::move(s)), failure(f)
    {
    }

    std::string point() const
    {
        return std::string("store/") + (failure ? "fail/" : "die/") +
               (step == "overwrite" ? "day.mark/" : "day.store/") + step;
    }
    // A deal of the day: the pass that makes it writes the day store.
    void checkPreconditions(const Model &m) const override
    {
        RC_PRE(m.session.on);
        RC_PRE(take.outcome(m) == std::string("0000 0000"));
    }
    void apply(Model &m) const override
    {
        if (step != "append")
            take.apply(m);
        m.session = Session();
        m.logFresh = true;
        m.logHolds = false;
    }
    void run(const Model &m, Korzgw &k) const override
    {
        const std::string quote =
            k.control(std::string("fra-quote ") + kCounterparty + " 01 0306 S " +
                      std::to_string(take.quantity) + " 1.69");
        RC_ASSERT(quote.compare(0, 3, "OK ") == 0);
        RC_ASSERT(k.failOnce(point(), failure ? failure : 1));
        // Told to nobody.
        RC_ASSERT(k.trade(quote.substr(3), take.quantity).compare(0, 7, "no 1202") == 0);
        RC_ASSERT(k.ended() == std::string(failure ? "exit 3" : "killed"));
        Model after = m;
        apply(after);
        startsAsHeld(after, k);
    }
    void show(std::ostream &os) const override
    {
        take.show(os);
        os << ", " << point();
    }
};

// The dealer who stays on logs in again on his session: taken while he is
// the user of his ID; refused once his removal took effect (his ID gone, or
// another person's).
struct LogInAgain : Command {
    void checkPreconditions(const Model &m) const override { RC_PRE(m.session.on); }
    void apply(Model &m) const override
    {
        if (loginCode(m, m.session.id, m.session.password) == "0000")
            m.session = Session{true, m.session.id, m.users.at(m.session.id).number,
                                m.session.password, false};
    }
    void run(const Model &m, Korzgw &k) const override
    {
        const std::string firm =
            m.users.count(m.session.id) ? m.users.at(m.session.id).firm : kFirms[0];
        const std::string login = k.logInAgain(m.session.id, m.session.password, firm);
        RC_ASSERT(login.substr(0, 9) == "0202 " + loginCode(m, m.session.id, m.session.password));
    }
    void show(std::ostream &os) const override { os << "the dealer on logs in again"; }
};

// The next day (the control's "nextday"): the added users work, the deleted
// ones are removed (their quotas and profiles stay theirs, under their
// numbers, reached by no later person of their IDs), and the session of one
// who stays on is his no longer. Its answer: "OK" or "ERR" with the file it
// could not write.
struct NextDay : Change {
    explicit NextDay(const Model &) {}
    NextDay() = default;

    // The day at least: one transaction of every person it changes.
    bool commits(const Model &) const override { return true; }
    std::string expect(const Model &, bool refused) const override
    {
        return refused ? "ERR" : "OK";
    }
    void take(Model &m) const override
    {
        for (auto u = m.users.begin(); u != m.users.end();) {
            if (u->second.deleting) {
                m.gone.insert(u->first);
                m.gonePeople.push_back({u->first, u->second.firm, u->second.number});
                if (m.session.on && m.session.id == u->first)
                    m.session.ended = true;
                u = m.users.erase(u);
            } else {
                u->second.pending = false;
                u->second.trades = u->second.tradesNext;
                ++u;
            }
        }
    }
    std::string send(const Model &, Korzgw &k) const override
    {
        const std::string answer = k.control("nextday");
        if (answer.compare(0, 3, "OK ") == 0)
            return "OK";
        // It names the file it could not write, and that nothing changed.
        if (answer.compare(0, 11, "ERR cannot ") == 0 &&
            answer.find("/store/") != std::string::npos &&
            answer.find("nothing was changed") != std::string::npos)
            return "ERR";
        return answer;
    }
    void run(const Model &m, Korzgw &k) const override
    {
        Change::run(m, k);
        // The dealer who stays on, removed now, is told on his terminal that
        // his login ended as a removal ends it, not as a login elsewhere.
        if (m.session.on && !m.session.ended && m.users.count(m.session.id) &&
            m.users.at(m.session.id).deleting)
            RC_ASSERT(k.cutOff(Korzgw::Staying) == std::string("0004"));
    }
    void show(std::ostream &os) const override { os << "nextday"; }
};

// The steps of a commit, each a fault point of korzgw's database: its pages
// written to the log (the log's header first when it starts afresh), the
// log synced (its header's sync first then); and those of a clean stop's
// checkpoint: the log's pages written into the database file, the file cut
// to its size, the log removed.
const std::vector<std::string> kSteps = {"write", "sync"};
const std::vector<std::string> kStopSteps = {"checkpoint", "truncate", "delete"};

// How a step goes wrong: it fails with the system's error (no space, an I/O
// error), or korzgw dies as it comes to the step.
struct Fault {
    int failure = 0; // 0: korzgw dies
    std::string step;
    std::string point() const
    {
        return std::string("store/") + (failure ? "fail/" : "die/") + "db/" + step;
    }
};

// What a commit whose step failed or died leaves: refused and nothing
// changed, or korzgw ended ("killed", or "exit 3" when a sync failed: what
// the disk holds is not known) and started again as before the change or as
// after it, never a third state. A log that starts afresh syncs its header
// before the commit's pages are written: a sync that fails or dies then
// leaves nothing of the commit; later, the commit's pages are written
// before its sync, and the start after it takes them.
enum class WriteOutcome { Refused, Before, After };
struct Outcome {
    WriteOutcome state;
    std::string ended; // empty: korzgw runs on
};
Outcome outcomeOf(const Fault &f, bool logFresh)
{
    if (f.step == "write")
        return {f.failure ? WriteOutcome::Refused : WriteOutcome::Before,
                f.failure ? "" : "killed"};
    return {logFresh ? WriteOutcome::Before : WriteOutcome::After, f.failure ? "exit 3" : "killed"};
}

// A change drawn as the model stands.
template <class C> std::shared_ptr<const Change> drawn(const Model &m)
{
    return std::make_shared<const C>(m);
}

// A change whose commit fails, or inside whose commit korzgw dies: refused
// and nothing changed, or korzgw ended and started again as before the
// change or as after it, never a third state.
struct Faulty : Command {
    std::shared_ptr<const Change> change;
    Fault fault;

    explicit Faulty(const Model &m)
    {
        // The next day most often: a removal is the step that takes most.
        // (An element, not a range, which is scaled by the size.)
        using Draw = std::shared_ptr<const Change> (*)(const Model &);
        change = (*rc::gen::elementOf(std::vector<Draw>{
            &drawn<AddUser>, &drawn<DeleteUser>, &drawn<RenameUser>, &drawn<DeclareQuotas>,
            &drawn<DeclareDealerQuotas>, &drawn<SuspendFirms>, &drawn<SetRanges>, &drawn<LogIn>,
            &drawn<NextDay>, &drawn<NextDay>, &drawn<NextDay>}))(m);
        if (!change->commits(m))
            RC_DISCARD("the change commits nothing");
        fault.step = *rc::gen::elementOf(kSteps);
        fault.failure = *rc::gen::element(0, ENOSPC, EIO);
    }
    Faulty(std::shared_ptr<const Change> c, Fault f) : change(std::move(c)), fault(std::move(f)) {}

    // The change commits still (shrinking takes commands away).
    void checkPreconditions(const Model &m) const override
    {
        change->checkPreconditions(m);
        RC_PRE(change->commits(m));
    }
    Outcome outcome(const Model &m) const { return outcomeOf(fault, m.logFresh); }
    void apply(Model &m) const override
    {
        const Outcome outcome = this->outcome(m);
        if (outcome.state == WriteOutcome::After)
            change->apply(m);
        if (!outcome.ended.empty()) {
            // korzgw ended: the dealer who stayed on is on no more, and the
            // start took the log into the database file.
            m.session = Session();
            m.logFresh = true;
            m.logHolds = false;
        }
    }
    void run(const Model &m, Korzgw &k) const override
    {
        RC_ASSERT(k.failOnce(fault.point(), fault.failure ? fault.failure : 1));
        const std::string said = change->send(m, k);
        const Outcome outcome = this->outcome(m);
        if (outcome.ended.empty()) {
            // A point of a step the change did not reach must not stay.
            k.disable(fault.point());
            RC_ASSERT(said == change->expect(m, outcome.state == WriteOutcome::Refused));
            Model after = m;
            if (outcome.state == WriteOutcome::After)
                change->apply(after);
            agrees(after, k);
            profilesAsHeld(after, k);
            return;
        }
        // Killed by its point, or stopped on a sync that failed before it told.
        RC_ASSERT(k.ended() == outcome.ended);
        Model after = m;
        if (outcome.state == WriteOutcome::After)
            change->apply(after);
        startsAsHeld(after, k, true);
    }
    void show(std::ostream &os) const override
    {
        change->show(os);
        os << ", " << fault.point();
        if (fault.failure)
            os << " (" << std::strerror(fault.failure) << ")";
    }
};

// korzgw stopped, or killed, and started again: it starts and says what the
// model holds. A stop's checkpoint may fail or die at a step (the log's pages
// written into the database file and the file cut to its size, when the log
// holds a commit; the log removed): a stop whose step failed ends all the
// same, its log left for the next start, and one that died is a kill.
struct Restart : Command {
    bool kill;
    Fault fault; // no step: none
    explicit Restart(const Model &) : kill(*rc::gen::arbitrary<bool>())
    {
        if (!kill && *rc::gen::element(0, 1, 2) == 0) {
            fault.step = *rc::gen::elementOf(kStopSteps);
            fault.failure = *rc::gen::element(0, EIO);
        }
    }
    explicit Restart(bool k, Fault f = Fault()) : kill(k), fault(std::move(f)) {}
    // Whether the stop comes to the step.
    bool reaches(const Model &m) const
    {
        return !fault.step.empty() && (fault.step == "delete" || m.logHolds);
    }
    void apply(Model &m) const override
    {
        m.session = Session();
        m.logFresh = true;
        m.logHolds = false;
    }
    void run(const Model &m, Korzgw &k) const override
    {
        if (kill) {
            k.kill();
        } else if (fault.step.empty()) {
            RC_ASSERT(k.stop() == 0);
        } else {
            RC_ASSERT(k.failOnce(fault.point(), fault.failure ? fault.failure : 1));
            const int stopped = k.stop();
            // A stop that died at its step ends by a signal, not with a status.
            RC_ASSERT(stopped == (reaches(m) && !fault.failure ? -1 : 0));
            k.disable(fault.point());
        }
        startsAsHeld(m, k);
    }
    void show(std::ostream &os) const override
    {
        os << (kill ? "kill -9, start" : "stop, start");
        if (!fault.step.empty())
            os << " (the stop's " << fault.point() << ")";
    }
};

// A store as the korzgw of kept tables (before its database) left it after
// starting on the model's data folder an earlier day: its user table (the
// data folder's users in that korzgw's form, with their quotas), the data
// folder's dealer quotas, lists and ranges, its lock file, and the stored
// profiles given by ID; its files by their names in the store.
using StoreFiles = std::map<std::string, std::string>;
StoreFiles olderStore(const std::string &data, const std::map<std::string, std::string> &profiles)
{
    korzgw::GatewayData sample;
    std::string error;
    RC_ASSERT(sample.load(data + "/gateway", error));
    const auto row = [](const std::vector<std::string> &cells) {
        std::string line;
        for (const std::string &c : cells)
            line += (line.empty() ? "" : ",") + korzgw::CsvTable::escape(c);
        return line + "\n";
    };
    std::string users = "20250101\n# The users korzgw keeps (written by korzgw).\n"
                        "user,password,firm,disabled,loginKind,userType,userName,userNumber,"
                        "pending,nextUserType,nextStatus,eLastName,eFirstName,telArea,telNumber,"
                        "telExt,numberedUpTo\n";
    std::string quotas = "# The trader quotas korzgw keeps (written by korzgw).\n"
                         "user,fra,bf,bo,irs1y,irs2y,irs3y,irs4y,irs5y,irs5yup\n";
    for (const korzgw::GatewayUser &u : sample.users()) {
        users += row({u.id, u.password, u.firm, u.disabled ? "Y" : "N", std::string(1, u.loginKind),
                      u.userType, u.userName, u.userNumber, "N", "", "", u.eLastName, u.eFirstName,
                      u.telArea, u.telNumber, u.telExt, ""});
        if (!u.quotas.empty()) {
            std::vector<std::string> cells = {u.id};
            cells.insert(cells.end(), u.quotas.begin(), u.quotas.end());
            quotas += row(cells);
        }
    }
    StoreFiles files = {{"users.csv", users}, {"quotas.csv", quotas}, {"korzgw.lock", ""}};
    for (const char *table : {"dealerquotas.csv", "suspended.csv", "quoteranges.csv"})
        files[table] = korztest::readFileBytes(data + "/gateway/" + table);
    for (const auto &p : profiles)
        files["profiles/" + korzgw::FileCatalog::profileName(p.first) + ".tar.gz"] = p.second;
    return files;
}

// What damages an older store, as a disk or a hand may leave it: every way
// loses or spoils a row that something else of the store refers to (his
// quotas), so that the start can tell it from a removal; it refuses by name
// and changes nothing.
struct OlderDamage {
    const char *what;
    bool (*make)(StoreFiles &files, const std::string &id);
};
// The line of the table that begins with the ID's cell.
size_t lineOf(const std::string &table, const std::string &id)
{
    const std::string cell = "\n" + korzgw::CsvTable::escape(id) + ",";
    const size_t at = table.find(cell);
    return at == std::string::npos ? at : at + 1;
}
const OlderDamage kOlderDamages[] = {
    {"users.csv cut to its header",
     [](StoreFiles &f, const std::string &) {
         std::string &t = f["users.csv"];
         t.resize(t.find("numberedUpTo\n") + 13);
         return true;
     }},
    {"a user's line gone from users.csv",
     [](StoreFiles &f, const std::string &id) {
         std::string &t = f["users.csv"];
         const size_t at = lineOf(t, id);
         if (at == std::string::npos)
             return false;
         t.erase(at, t.find('\n', at) + 1 - at);
         return true;
     }},
    {"a user's ID garbled in users.csv",
     [](StoreFiles &f, const std::string &id) {
         std::string &t = f["users.csv"];
         const size_t at = lineOf(t, id);
         if (at == std::string::npos)
             return false;
         t[at] = char(t[at] ^ 0x01);
         return true;
     }},
    {"users.csv cut inside its last line",
     [](StoreFiles &f, const std::string &) {
         std::string &t = f["users.csv"];
         t.resize(t.size() - 3);
         return true;
     }},
    {"a NUL in a quota row's ID",
     [](StoreFiles &f, const std::string &id) {
         std::string &t = f["quotas.csv"];
         const size_t at = lineOf(t, id);
         if (at == std::string::npos)
             return false;
         t.insert(at + 1, 1, '\0');
         return true;
     }},
    {"a quota row's ID of 200 kB",
     [](StoreFiles &f, const std::string &id) {
         std::string &t = f["quotas.csv"];
         const size_t at = lineOf(t, id);
         if (at == std::string::npos)
             return false;
         t.insert(at, std::string(200 * 1024, 'a'));
         return true;
     }},
};

// korzgw refuses a start with the reason: it names the store and says that
// nothing was changed, and the store is byte for byte as it was.
void refusesAndKeeps(Korzgw &k, const std::string &what)
{
    const auto before = korztest::folderBytes(k.store());
    const std::string refused = k.refusedStart();
    const bool named = refused.find("cannot start: ") == 0 &&
                       refused.find(k.store() + "/") != std::string::npos &&
                       refused.find("nothing was changed") != std::string::npos;
    if (!named || korztest::folderBytes(k.store()) != before) {
        k.keep();
        RC_LOG() << what << ": " << (refused.empty() ? "korzgw started" : refused);
    }
    RC_ASSERT(named);
    RC_ASSERT(korztest::folderBytes(k.store()) == before);
}

Model sampleModel(Korzgw &k);

// The store to start a sequence with: none yet (the sample fills korzgw's
// database), or an older store's (its database takes it over; the model's
// users' profiles it holds are theirs), damaged first now and then (refused
// and kept as it was, then put back whole).
Model startedOn(Korzgw &k)
{
    // An element, not a range, which is scaled by the size.
    const int form = *rc::gen::element(0, 1, 2);
    std::map<std::string, std::string> profiles;
    if (form > 0) {
        for (const char *id : {"dealer1", "dealer2", "newuser"})
            if (*rc::gen::arbitrary<bool>())
                profiles[id] =
                    *rc::gen::nonEmpty(rc::gen::container<std::string>(rc::gen::arbitrary<char>()));
        const StoreFiles whole = olderStore(k.data(), profiles);
        if (form == 2) {
            const OlderDamage &damage = *rc::gen::elementOf(
                std::vector<OlderDamage>(std::begin(kOlderDamages), std::end(kOlderDamages)));
            StoreFiles damaged = whole;
            const std::string id = *rc::gen::element<std::string>("dealer1", "trader3", "backoff2");
            if (damage.make(damaged, id)) {
                k.writeStore(damaged);
                refusesAndKeeps(k, damage.what);
            }
        }
        k.writeStore(whole);
    }
    const std::string failed = k.start();
    if (!failed.empty())
        k.keep();
    RC_ASSERT(failed == std::string());
    if (form > 0) {
        // Taken over once, its tables set aside in a folder of their own.
        std::string folder;
        for (const auto &f : korztest::folderBytes(k.store()))
            if (f.first.compare(0, 13, "older-tables-") == 0)
                folder = f.first.substr(0, f.first.find('/'));
        RC_ASSERT(!folder.empty());
        RC_ASSERT(korztest::readFileBytes(k.store() + "/" + folder + "/users.csv") ==
                  olderStore(k.data(), profiles).at("users.csv"));
        RC_ASSERT(!korztest::folderBytes(k.store()).count("users.csv"));
    }
    Model m = sampleModel(k);
    for (const auto &p : profiles) {
        m.users[p.first].hasProfile = true;
        m.users[p.first].profile = p.second;
    }
    return m;
}

// korzgw's database damaged while korzgw is stopped: a byte changed, or the
// file cut short. The start refuses by name and changes nothing, or (nothing
// of what korzgw keeps lay there: a page no table holds) starts as held;
// never on what the damage made. Refused, the database is put back and
// korzgw starts as held.
struct Damage : Command {
    bool cut;
    size_t place;
    int flip;
    // Where a user's ID lies in the file, most often: a byte of what korzgw
    // keeps rather than of the pages around it.
    std::string within;
    explicit Damage(const Model &m)
        : cut(*rc::gen::arbitrary<bool>()), place(*rc::gen::inRange<size_t>(0, 1 << 20)),
          flip(*rc::gen::inRange(1, 256))
    {
        if (!cut && !m.users.empty() && *rc::gen::element(0, 1, 2) > 0)
            within = *someUser(m);
    }
    void apply(Model &m) const override
    {
        m.session = Session();
        m.logFresh = true;
        m.logHolds = false;
    }
    void run(const Model &m, Korzgw &k) const override
    {
        RC_ASSERT(k.stop() == 0);
        const std::string db = k.store() + "/korzgw.db", whole = korztest::readFileBytes(db);
        RC_ASSERT(!whole.empty());
        std::string damaged = whole;
        size_t at = place % whole.size();
        if (!within.empty() && whole.find(within) != std::string::npos)
            at = whole.find(within) + place % within.size();
        if (cut)
            damaged.resize(at);
        else
            damaged[at] = char(damaged[at] ^ flip);
        korztest::writeFileBytes(db, damaged);
        const auto before = korztest::folderBytes(k.store());
        const std::string refused = k.refusedStart();
        if (refused.empty()) {
            agrees(m, k);
            dealsAsHeld(m, k);
            profilesAsHeld(m, k);
            return;
        }
        const bool named = refused.find("cannot start: cannot use the database " + db) == 0 &&
                           refused.find("nothing was changed") != std::string::npos;
        if (!named) {
            k.keep();
            RC_LOG() << "refused: " << refused;
        }
        RC_ASSERT(named);
        RC_ASSERT(korztest::folderBytes(k.store()) == before);
        // The database put back byte for byte: what korzgw serves of it is
        // as held (its profiles are those bytes too).
        korztest::writeFileBytes(db, whole);
        startsAsHeld(m, k);
    }
    void show(std::ostream &os) const override
    {
        if (cut)
            os << "korzgw's database cut at " << place;
        else if (!within.empty())
            os << "korzgw's database's byte " << place << " of " << shown(within) << " ^ " << flip;
        else
            os << "korzgw's database's byte " << place << " ^ " << flip;
    }
};

// korzgw's queries, at any time.
struct Query : Command {
    explicit Query(const Model &) {}
    Query() = default;
    void apply(Model &) const override {}
    void run(const Model &m, Korzgw &k) const override
    {
        agrees(m, k);
        dealsAsHeld(m, k);
    }
    void show(std::ostream &os) const override { os << "query"; }
};

// The sample's users of the two firms as the model starts from them: their
// passwords and rights as the sample gives them, their numbers, names,
// quotas and use as korzgw first lists them; the firms' grants and their
// use, 0001's list and ranges as korzgw first answers them.
Model sampleModel(Korzgw &k)
{
    struct Sample {
        const char *id, *password;
        bool disabled, trades;
    };
    const Sample samples[] = {{"dealer1", "pass1111", false, true},
                              {"newuser", "first123", false, true},
                              {"dealer2", "pass2222", false, true},
                              {"backoff2", "back2222", false, false},
                              {"retired", "old00000", true, true}};
    Model m;
    m.others = {"manager1", "manager2", "trader3", "dealer4"};
    std::string bytes;
    for (const char *firm : kFirms) {
        k.managerDownload(firm, "022", bytes);
        for (size_t at = 0; at + kQuotaLine <= bytes.size(); at += kQuotaLine) {
            std::string id = bytes.substr(at + 9, 8);
            id.erase(id.find_last_not_of(' ') + 1);
            m.numbered[firm] =
                std::max(m.numbered[firm], std::atol(bytes.substr(at + 4, 5).c_str()));
            for (const Sample &s : samples) {
                if (id != s.id)
                    continue;
                ModelUser &u = m.users[id];
                u.firm = firm;
                u.password = s.password;
                u.disabled = s.disabled;
                u.trades = u.tradesNext = s.trades;
                u.number = bytes.substr(at + 4, 5);
                u.name = bytes.substr(at + 17, 10);
                u.name.erase(u.name.find_last_not_of(' ') + 1);
                for (size_t i = 0; i < kQuotas; ++i) {
                    u.quotas[i] = std::atoll(bytes.substr(at + 27 + i * 24, 12).c_str());
                    u.used[i] =
                        u.quotas[i] - std::atoll(bytes.substr(at + 39 + i * 24, 12).c_str());
                }
            }
        }
        k.managerDownload(firm, "025", bytes);
        for (size_t at = 0; at + kDealerLine <= bytes.size(); at += kDealerLine) {
            const std::string other = bytes.substr(at, 4);
            Quotas &granted = m.grants[{firm, other}];
            Quotas &used = m.usedBetween(firm, other);
            for (size_t i = 0; i < kQuotas; ++i) {
                granted[i] = std::atoll(bytes.substr(at + 4 + i * 24, 12).c_str());
                used[i] = granted[i] - std::atoll(bytes.substr(at + 16 + i * 24, 12).c_str());
            }
        }
    }
    for (const auto &u : m.users)
        m.dealt[u.second.firm + u.second.number] = k.dealLines(u.second.firm, u.second.number);
    k.managerDownload("0001", "027", bytes);
    for (size_t at = 0; at + 4 <= bytes.size(); at += 6)
        m.suspended.push_back(bytes.substr(at, 4));
    std::string answer;
    k.request("0001", "0409", "", "0410", &answer);
    for (size_t at = 27; at + 16 <= answer.size(); at += 16)
        if (answer.compare(at, 4, "0001") == 0)
            for (size_t p = 0; p < 4; ++p)
                m.ranges[p] = std::atoi(answer.substr(at + 4 + p * 3, 3).c_str());
    return m;
}

rc::detail::TestParams params()
{
    rc::detail::TestParams p = rc::detail::configuration().testParams;
    // ctest's run: a fixed seed, a size that keeps it short.
    if (!std::getenv("RC_PARAMS")) {
        p.seed = 1087;
        p.maxSuccess = 45;
        p.maxSize = 60;
    }
    return p;
}

using Row = std::vector<std::shared_ptr<const Command>>;

// What a check run once says: empty when it held.
std::string once(const std::function<void()> &check)
{
    rc::detail::TestMetadata metadata;
    metadata.id = "KorzgwKeptStateModel row";
    rc::detail::TestParams one = rc::detail::configuration().testParams;
    one.maxSuccess = 1;
    one.disableShrinking = true;
    const auto result = rc::detail::checkTestable(check, metadata, one);
    if (result.template is<rc::detail::SuccessResult>())
        return std::string();
    std::ostringstream said;
    rc::detail::printResultMessage(result, said);
    return said.str();
}

// Commands run in their order from the sample's state, once (a sequence a
// long run found, or one seen failing by hand): the first that fails is said
// as the model says it.
std::string runRow(const Row &row)
{
    std::string said = once([&row] {
        Korzgw k;
        RC_ASSERT(k.start() == std::string());
        rc::state::runAll(row, sampleModel(k), k);
    });
    if (said.empty())
        return said;
    std::ostringstream more;
    for (const auto &c : row) {
        more << "\n  ";
        c->show(more);
    }
    return said + more.str();
}

template <class C, class... Args> std::shared_ptr<const Command> cmd(Args... args)
{
    return std::make_shared<const C>(args...);
}

std::shared_ptr<const Command> faulty(std::shared_ptr<const Change> change, int failure,
                                      const std::string &step)
{
    return std::make_shared<const Faulty>(std::move(change), Fault{failure, step});
}

} // namespace keptmodel

TEST(KorzgwKeptStateModel, WhatKorzgwConfirmedItKeepsForThePersonItNumbered)
{
    using namespace keptmodel;
    korztest::LibraryClock clock;
    rc::detail::TestMetadata metadata;
    metadata.id = "KorzgwKeptStateModel";
    metadata.description = "what korzgw confirmed it keeps";
    const auto result = rc::detail::checkTestable(
        [] {
            Korzgw k;
            const Model initial = startedOn(k);
            // Weighted toward what collides: removals (of the dealer who
            // stays on most often), the next day, restarts and failing
            // writes.
            rc::state::check(initial, k,
                             rc::state::gen::execOneOfWithArgs<
                                 AddUser, AddUser, DeleteUser, DeleteUser, DeleteUser, RenameUser,
                                 DeclareQuotas, DeclareQuotas, DeclareDealerQuotas, SuspendFirms,
                                 SetRanges, LogIn, StayOn, StayOn, Upload, Upload, TakeQuote,
                                 TakeQuote, LogInAgain, NextDay, NextDay, NextDay, Restart, Restart,
                                 Query, Faulty, Faulty, Faulty, Damage, FaultyDeal>());
            if (!k.dir().empty())
                RC_LOG() << "korzgw's folder: " << k.dir();
        },
        metadata, params());
    std::ostringstream said;
    rc::detail::printResultMessage(result, said);
    EXPECT_TRUE(result.template is<rc::detail::SuccessResult>()) << said.str();
}

// A user is the person korzgw numbered: the sequences that showed where an ID
// named two people, each from the sample as korzgw starts.
TEST(KorzgwKeptStateModel, AnIdAddedAgainIsAnotherPerson)
{
    using namespace keptmodel;
    korztest::LibraryClock clock;
    const std::string dealer1 = "dealer1", newuser = "newuser";
    const struct {
        const char *name;
        Row row;
    } rows[] = {
        // dealer1 dealt today; removed, added again and korzgw restarted, the
        // new dealer1 is charged nothing of it.
        {"a re-added ID starts with nothing used, after a restart too",
         {cmd<DeleteUser>(dealer1), cmd<NextDay>(),
          cmd<AddUser>(dealer1, std::string("New"), std::string("pw123456")), cmd<Restart>(false),
          cmd<DeclareQuotas>(dealer1, 0LL)}},
        // A dealer removed by nextday while logged on: what his session sends
        // is refused, and the next person of his ID has none of it.
        {"a dealer removed while logged on",
         {cmd<StayOn>(dealer1), cmd<DeleteUser>(dealer1), cmd<NextDay>(),
          cmd<Upload>(std::string("his settings")), cmd<TakeQuote>(1), cmd<LogInAgain>(),
          cmd<AddUser>(dealer1, std::string("New"), std::string("pw123456")), cmd<NextDay>(),
          cmd<LogIn>(dealer1, std::string()), cmd<Query>()}},
        // The firm's highest number removed: the next user gets a new one,
        // after a restart too.
        {"a number is never given twice in a firm",
         {cmd<DeleteUser>(newuser), cmd<NextDay>(),
          cmd<AddUser>(std::string("q"), std::string("Q"), std::string("pw111111")),
          cmd<Restart>(true), cmd<AddUser>(newuser, std::string("N"), std::string("pw222222")),
          cmd<DeclareQuotas>(newuser, 0LL), cmd<Query>()}},
    };
    for (const auto &r : rows)
        EXPECT_EQ(runRow(r.row), "") << r.name;
}

// A database that cannot be written: every change is refused (9002,
// nextday's ERR) and none of them is there, now or after a restart.
TEST(KorzgwKeptStateModel, ADatabaseThatCannotBeWrittenRefusesEveryChange)
{
    using namespace keptmodel;
    korztest::LibraryClock clock;
    const std::string dealer1 = "dealer1";
    EXPECT_EQ(
        runRow({cmd<AddUser>(std::string("vic1"), std::string("Vic"), std::string("pw1")),
                faulty(std::make_shared<AddUser>("amy", "Amy", "pw2"), ENOSPC, "write"),
                faulty(std::make_shared<RenameUser>(dealer1, "Dan"), EIO, "write"),
                faulty(std::make_shared<DeleteUser>(dealer1), EIO, "write"),
                faulty(std::make_shared<NextDay>(), ENOSPC, "write"),
                faulty(std::make_shared<DeclareQuotas>(dealer1, 900000000LL), ENOSPC, "write"),
                faulty(std::make_shared<LogIn>(dealer1, "his"), EIO, "write"), cmd<Restart>(true),
                cmd<LogIn>(std::string("vic1"), std::string()), cmd<NextDay>(),
                cmd<LogIn>(std::string("vic1"), std::string())}),
        "");
}

// A removal by nextday killed at each step of its commit, or failing at
// each: the user is whole afterwards (his deletion may be withdrawn, he logs
// in with his profile and quotas) or gone whole (no login, no quotas, no
// profile for a new user of his ID), whatever comes next; a failure before
// the commit is on disk is refused. Each as korzgw's first commit since it
// started too (the log starts afresh).
TEST(KorzgwKeptStateModel, ARemovalKilledOrFailingAtAnyStepLeavesTheUserWholeOrGoneWhole)
{
    using namespace keptmodel;
    korztest::LibraryClock clock;
    const std::string vic = "vic1", profile = "vic1's profile";
    for (bool fresh : {false, true})
        for (int failure : {0, EIO})
            for (const std::string &step : kSteps) {
                const Fault fault{failure, step};
                SCOPED_TRACE(fault.point() + (fresh ? ", the log afresh" : ""));
                Row row = {cmd<AddUser>(vic, std::string("Vic"), std::string("pw1")),
                           cmd<NextDay>(), cmd<DeclareQuotas>(vic, 777LL), cmd<LogIn>(vic, profile),
                           cmd<DeleteUser>(vic)};
                if (fresh)
                    row.push_back(cmd<Restart>(false));
                row.push_back(std::make_shared<const Faulty>(std::make_shared<NextDay>(), fault));
                if (outcomeOf(fault, fresh).state == WriteOutcome::After)
                    // Gone: a new user of his ID starts without his profile and quotas,
                    // at this start and the one after it.
                    row.insert(row.end(),
                               {cmd<AddUser>(vic, std::string("Amy"), std::string("pw2")),
                                cmd<NextDay>(), cmd<LogIn>(vic, std::string()), cmd<Restart>(false),
                                cmd<Query>()});
                else
                    // Whole: the deletion withdrawn, he works on with both.
                    row.insert(row.end(), {cmd<RenameUser>(vic, std::string("Victor")),
                                           cmd<LogIn>(vic, std::string()), cmd<NextDay>(),
                                           cmd<Restart>(false), cmd<LogIn>(vic, std::string())});
                EXPECT_EQ(runRow(row), "");
            }
}

// An older store damaged as a disk or a hand may leave it (its user table cut
// to its header, a user's line gone, an ID garbled, cut inside a line; a
// quota row's ID holding a NUL or 200 kB): korzgw refuses to take it over,
// naming the file, and leaves it byte for byte; put back whole, it is taken
// over with every quota and profile of it.
TEST(KorzgwKeptStateModel, AnOlderStoreThatLostRowsIsRefusedAndKeptAsItIs)
{
    using namespace keptmodel;
    korztest::LibraryClock clock;
    // Each of its own user where it names one, dealer1 with a profile and
    // backoff2 with none.
    for (const OlderDamage &damage : kOlderDamages) {
        const char *id = &damage - kOlderDamages < 3 ? "backoff2" : "dealer1";
        SCOPED_TRACE(std::string(damage.what) + ", " + id);
        EXPECT_EQ(once([&] {
                      Korzgw k;
                      const std::map<std::string, std::string> profiles = {
                          {"dealer1", "dealer1's profile"}, {"backoff2", "his"}};
                      const StoreFiles whole = olderStore(k.data(), profiles);
                      StoreFiles damaged = whole;
                      RC_ASSERT(damage.make(damaged, id));
                      k.writeStore(damaged);
                      refusesAndKeeps(k, damage.what);
                      k.writeStore(whole);
                      RC_ASSERT(k.start() == std::string());
                      Model m = sampleModel(k);
                      for (const auto &p : profiles) {
                          m.users[p.first].hasProfile = true;
                          m.users[p.first].profile = p.second;
                      }
                      agrees(m, k);
                      profilesAsHeld(m, k);
                  }),
                  "");
    }
}

// A sample user removed on a fresh store (its first changes), the removal
// failing or killed at each step of its commit, with his profile stored:
// whole after it, or gone whole, and his ID added again is another person,
// with none of the sample's quotas nor his profile, after any later change
// and restart. (Before korzgw's database a removal killed after the user
// table handed the sample's quotas to the next dealer1.)
TEST(KorzgwKeptStateModel, ASampleUserRemovedOnAFreshStoreLeavesNothingToTheNextPersonOfHisId)
{
    using namespace keptmodel;
    korztest::LibraryClock clock;
    const std::string dealer1 = "dealer1";
    for (int failure : {0, EIO})
        for (const std::string &step : kSteps) {
            const Fault fault{failure, step};
            SCOPED_TRACE(fault.point());
            Row row = {cmd<LogIn>(dealer1, std::string("his profile")), cmd<DeleteUser>(dealer1),
                       std::make_shared<const Faulty>(std::make_shared<NextDay>(), fault)};
            // Two commits before it: the log does not start afresh.
            if (outcomeOf(fault, false).state != WriteOutcome::After)
                row.push_back(cmd<NextDay>());
            row.insert(row.end(),
                       {cmd<AddUser>(dealer1, std::string("New"), std::string("pw1")),
                        cmd<NextDay>(), cmd<RenameUser>(dealer1, std::string("Newer")),
                        cmd<Restart>(false), cmd<LogIn>(dealer1, std::string()), cmd<Query>()});
            EXPECT_EQ(runRow(row), "");
        }
}

// A deal whose day store write fails or dies at each step of its pass: told
// to nobody, and after the start the dealer's quota use, his firm's and his
// deal query have the deal whole (its lines were on disk) or not at all.
TEST(KorzgwKeptStateModel, ADealWhoseDayStoreWriteFailsIsToldToNobodyAndKeptWholeOrNotAtAll)
{
    using namespace keptmodel;
    korztest::LibraryClock clock;
    const std::string dealer1 = "dealer1";
    EXPECT_EQ(runRow({cmd<StayOn>(dealer1), cmd<FaultyDeal>(2, std::string("append"), EIO),
                      cmd<StayOn>(dealer1), cmd<FaultyDeal>(1, std::string("appendsync"), 0),
                      cmd<StayOn>(dealer1), cmd<FaultyDeal>(3, std::string("overwrite"), EIO),
                      cmd<Query>()}),
              "");
}
