// What korzgw confirmed it keeps, over random sequences: a small model of
// the users of firm 0001 (their IDs and names drawn from every byte the user
// record carries, their status and the day they take effect), their trader
// quotas, their stored profiles, the firm's suspended FRA list and its
// company quote ranges, driven beside the real korzgw through its message,
// file and control ports; korzgw is stopped, killed (SIGKILL) and started
// again between commands. Any write of a kept file may fail (no space, an
// I/O error at its open, write, sync or rename) or korzgw may die inside it
// (at any step of any file of the change, a user's removal's above all),
// through the store's fault points switched on in the running korzgw: a
// change whose write failed is refused and changes nothing; one that died
// is, after the restart, as before it or as after it, as the step says (the
// user table is a removal's record: once it is on disk the user is gone, and
// the start finishes what his removal takes). After every command korzgw's
// answer is the model's, and after every start korzgw starts and its quota
// file, its suspended list and its range list say what the model holds.
//
// ctest runs a fixed seed at a size that keeps it short; RC_PARAMS (or
// scripts/model-tests.sh) runs it longer with any seed. The sequences a run
// found, and those the issues named, are rows of their own.
#include "FaultPoints.h"
#include "FixedWidth.h"
#include "GatewayProcess.h"
#include "GatewayTestSupport.h"
#include "LibraryChannels.h"
#include "TestFiles.h"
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

const char *const kFirm = "0001";
const char *const kManager = "manager1";
const char *const kManagerPassword = "boss1111";
// The firms that may be suspended from 0001's FRA list (they trade FRA).
const char *const kFraFirms[] = {"0002", "0003", "0004"};

// What the model holds of a user of firm 0001.
struct ModelUser {
    std::string name, password, number;
    // Added today: he works from the next day on.
    bool pending = false;
    // Deleted from the next day on.
    bool deleting = false;
    // Zeros until declared.
    Quotas quotas{};
    // What today's deals used of them (the sample's deals of dealer1).
    Quotas used{};
    bool hasProfile = false;
    std::string profile;
};

struct Model {
    // The users of firm 0001 the test may change (manager1 and newuser are
    // korzgw's too, but stay as they are).
    std::map<std::string, ModelUser> users;
    // Every ID korzgw holds besides them (the sample's other users).
    std::set<std::string> others;
    std::vector<std::string> suspended;
    std::array<int, 4> ranges{};
    // The firm's numbers korzgw holds besides the model's users'.
    std::vector<long> otherNumbers;
    // The IDs of users removed: added again, they start afresh.
    std::set<std::string> gone;

    bool taken(const std::string &id) const { return users.count(id) || others.count(id); }
    std::string nextNumber() const
    {
        long highest = 0;
        for (long n : otherNumbers)
            highest = std::max(highest, n);
        for (const auto &u : users)
            highest = std::max(highest, std::atol(u.second.number.c_str()));
        char text[8];
        std::snprintf(text, sizeof text, "%05ld", highest + 1);
        return text;
    }
};

// The units an ID or a name is drawn from: bytes (letters, digits, the
// table's and the file's separators, blanks, quotes, CR, LF, TAB) and Big5
// characters (a second byte of "\" or "|" too, and full-width ones). A NUL
// is left out: a record holding one gets no answer through the client
// library, before korzgw's rules.
std::vector<std::string> units()
{
    std::vector<std::string> u = {",",  "%", "#", " ", "'", "\"", ".", "+", "\t", "-", "_",  "/",
                                  "\\", "*", "?", "&", "<", ">",  ";", ":", "|",  "!", "=",  "@",
                                  "(",  ")", "~", "`", "$", "^",  "[", "]", "{",  "}", "\r", "\n"};
    for (char c = 'a'; c <= 'f'; ++c)
        u.push_back(std::string(1, c));
    for (char c = 'X'; c <= 'Z'; ++c)
        u.push_back(std::string(1, c));
    for (char c = '0'; c <= '3'; ++c)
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
    std::snprintf(text, sizeof text, "%012lld", units);
    return text;
}

// korzgw as the commands drive it: a process on a store of its own, the
// manager's terminal logged on while it runs, its fault points at hand.
class Korzgw
{
  public:
    Korzgw() : dir_(korztest::tempDir()) {}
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

    // korzgw started and the manager logged on; the reason when not.
    std::string start()
    {
        closeAll();
        if (!gw_.start({"--data", korztest::kSampleDataDir, "--store", dir_ + "/store", "--log",
                        dir_ + "/korzgw.log", "--fault-control", dir_ + "/faults"}))
            return "korzgw did not start: " + gw_.error() + " (log " + dir_ + "/korzgw.log)";
        faults_.attach(dir_ + "/faults", gw_.pid());
        if (manager_.open("KORZT011", dir_ + "/manager", gw_.port()) != 0)
            return "no message session for the manager";
        const std::string login = manager_.logIn(kManager, kManagerPassword, kFirm);
        if (login.compare(0, 9, "0202 0000") != 0)
            return "the manager's login answered " + login;
        if (!managerFiles_.open("KORZT013", dir_ + "/manager", gw_.filePort()))
            return "no file channel for the manager";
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

    // The point fails (or kills) the next time korzgw comes to it.
    bool failOnce(const std::string &point, int failure)
    {
        return faults_.failOnce(point, failure);
    }
    void disable(const std::string &point) { faults_.disable(point); }

    // The manager's record and the error code of its answer (funAnswer).
    std::string request(const std::string &code, const std::string &body,
                        const std::string &funAnswer, std::string *answer = nullptr)
    {
        manager_.send(korzgw::RecordConverter::msgName(code), korztest::recordLine(code, body));
        for (int i = 0; i < 20; ++i) {
            const std::string line = manager_.recv();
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
    std::string managerUpload(const std::string &code, const std::string &bytes)
    {
        return managerFiles_.upload(code, bytes);
    }
    std::string managerDownload(const std::string &code, std::string &bytes)
    {
        return managerFiles_.download(code, bytes);
    }

    // A user logged on at the second terminal: the login's codes.
    std::string logIn(const std::string &id, const std::string &password)
    {
        user_.close();
        userFiles_.close();
        if (user_.open("KORZT021", dir_ + "/user", gw_.port()) != 0)
            return "no message session";
        return user_.logIn(id, password, kFirm);
    }
    FileTerminal &userFiles()
    {
        if (!userFiles_.h)
            userFiles_.open("KORZT023", dir_ + "/user", gw_.filePort());
        return userFiles_;
    }
    void logOut()
    {
        userFiles_.close();
        user_.close();
    }

  private:
    void closeAll()
    {
        userFiles_.close();
        user_.close();
        managerFiles_.close();
        manager_.close();
    }

    std::string dir_;
    bool kept_ = false;
    korztest::GatewayProcess gw_;
    korztest::FaultControl faults_;
    MsgTerminal manager_, user_;
    FileTerminal managerFiles_, userFiles_;
};

// The user update 0401 of the manager for a user of firm 0001.
std::string update(char action, const std::string &id, const std::string &password,
                   const std::string &name)
{
    return pad("", 5) + pad(id, 8) + pad(password, 8) + kFirm + pad(name, 10) + pad("", 8) +
           pad("", 12) + "02 " + pad("2345", 10) + pad("", 5) + "0000000015" + "A" + "A" + "00000" +
           std::string(1, action);
}

// Everything korzgw's queries say of what the model holds: its quota file
// (the firm's users, their names and quotas), the suspended list and the
// company ranges. Empty when they agree.
std::string disagreement(const Model &m, Korzgw &k)
{
    std::ostringstream out;
    std::string bytes;
    const std::string status = k.managerDownload("022", bytes);
    if (status != "0000")
        return "the quota file answered " + status;
    // Lines of a width of their own (a name may hold CR LF).
    if (bytes.size() % kQuotaLine != 0)
        return "a quota file of " + std::to_string(bytes.size()) + " bytes";
    std::map<std::string, std::string> lines;
    for (size_t at = 0; at < bytes.size(); at += kQuotaLine) {
        const std::string line = bytes.substr(at, kQuotaLine);
        std::string id = line.substr(9, 8);
        id.erase(id.find_last_not_of(' ') + 1);
        lines[id] = line;
    }
    for (const auto &u : m.users) {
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
        for (size_t i = 0; i < kQuotas; ++i)
            if (line->second.substr(27 + i * 24, 12) != amount(u.second.quotas[i]))
                out << shown(u.first) << "'s quota " << i << " is "
                    << line->second.substr(27 + i * 24, 12) << ", not "
                    << amount(u.second.quotas[i]) << "; ";
    }
    for (const auto &l : lines)
        if (!m.users.count(l.first) && !m.others.count(l.first))
            out << "korzgw lists " << shown(l.first) << ", whom the model does not hold; ";
    // The suspended FRA list of the firm (027).
    const std::string listed = k.managerDownload("027", bytes);
    std::string expected;
    for (const std::string &c : m.suspended)
        expected += c + "\r\n";
    if (listed != "0000" || bytes != expected)
        out << "the suspended list is [" << listed << " " << shown(bytes) << "], not "
            << shown(expected) << "; ";
    // The company ranges (0410): the firm's entry.
    std::string answer;
    const std::string code = k.request("0409", "", "0410", &answer);
    char want[32];
    std::snprintf(want, sizeof want, "%s%03d%03d%03d%03d", kFirm, m.ranges[0], m.ranges[1],
                  m.ranges[2], m.ranges[3]);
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

// Every user who works today logs in and fetches his stored profile, the
// one the model holds (0002: none).
void profilesAsHeld(const Model &m, Korzgw &k)
{
    for (const auto &u : m.users) {
        if (u.second.pending)
            continue;
        const std::string login = k.logIn(u.first, u.second.password);
        RC_ASSERT(login.compare(0, 9, "0202 0000") == 0);
        std::string bytes;
        const std::string fetched = k.userFiles().download("U01", bytes) + " " + bytes;
        k.logOut();
        const std::string held = u.second.hasProfile ? "0000 " + u.second.profile : "0002 ";
        if (fetched != held)
            k.keep();
        RC_ASSERT(fetched == held);
    }
}

// korzgw started again (after it ended by itself, or a kill) and as the
// model holds; after a write korzgw died in, every profile too.
void startsAsHeld(const Model &m, Korzgw &k, bool profiles = false)
{
    const std::string failed = k.start();
    if (!failed.empty())
        k.keep();
    RC_ASSERT(failed == std::string());
    agrees(m, k);
    if (profiles)
        profilesAsHeld(m, k);
}

// What a command writes of korzgw's store, each by its fault points' name:
// the files it replaces together, in the order they are renamed, those it
// sets aside after them, and which file carries the change (once it is
// renamed, a restart has the change).
struct Written {
    Written(std::vector<std::string> f = {}, std::vector<std::string> a = {}, size_t c = 0,
            bool moved = false)
        : files(std::move(f)), asides(std::move(a)), carrier(c), asideMoved(moved)
    {
    }
    bool any() const { return !files.empty() || !asides.empty(); }
    // The steps of the file's write: a file set aside that is not there is
    // not moved, and its folder not synced.
    std::vector<std::string> steps(const std::string &file) const;

    std::vector<std::string> files, asides;
    size_t carrier;
    bool asideMoved;
};

// A command that changes what korzgw keeps: what it writes, the answer it
// expects when its write is done or refused, and what it sends (the answer
// korzgw gave, in the form expect() names).
struct Change : Command {
    virtual Written written(const Model &m) const = 0;
    virtual std::string expect(const Model &m, bool refused) const = 0;
    virtual std::string send(const Model &m, Korzgw &k) const = 0;
    void run(const Model &m, Korzgw &k) const override
    {
        RC_ASSERT(send(m, k) == expect(m, false));
    }
};

// An ID to add: drawn, one a user window is often given, or, most often, one
// removed (what a removal left of him would go to another person).
rc::Gen<std::string> newId(const Model &m)
{
    const std::vector<std::string> known = {"a,b",    "#a",  "chen.w", "lin w",
                                            "o'neil", "a+b", "100%"};
    if (m.gone.empty())
        return rc::gen::weightedOneOf<std::string>(
            {{3, textOf(8)}, {1, rc::gen::elementOf(known)}});
    return rc::gen::weightedOneOf<std::string>(
        {{2, textOf(8)}, {1, rc::gen::elementOf(known)}, {3, rc::gen::elementOf(m.gone)}});
}

// The manager adds a user from the next day (0401 I).
struct AddUser : Change {
    std::string id, name, password;
    explicit AddUser(const Model &m)
        : id(*newId(m)), name(*textOf(10)),
          password("pw" + std::to_string(*rc::gen::inRange(100000, 999999)))
    {
    }
    AddUser(std::string i, std::string n, std::string pw) : id(i), name(n), password(pw) {}

    std::string answer(const Model &m) const
    {
        return !typable(id) || !typable(name) ? "0002" : m.taken(id) ? "0014" : "0000";
    }
    Written written(const Model &m) const override
    {
        return answer(m) == "0000" ? Written{{"users.csv"}} : Written{};
    }
    std::string expect(const Model &m, bool refused) const override
    {
        return refused ? "9002" : answer(m);
    }
    void apply(Model &m) const override
    {
        if (answer(m) != "0000")
            return;
        ModelUser u;
        u.name = name;
        u.password = password;
        u.number = m.nextNumber();
        u.pending = true;
        m.users[id] = u;
    }
    std::string send(const Model &, Korzgw &k) const override
    {
        return k.request("0401", update('I', id, password, name), "0402");
    }
    void show(std::ostream &os) const override
    {
        os << "add " << shown(id) << " named " << shown(name);
    }
};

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

// The manager deletes a user from the next day (0401 D).
struct DeleteUser : Change {
    std::string id;
    explicit DeleteUser(const Model &m) : id(*someUser(m)) {}
    explicit DeleteUser(std::string i) : id(i) {}

    void checkPreconditions(const Model &m) const override { RC_PRE(m.users.count(id) != 0u); }
    Written written(const Model &) const override { return {{"users.csv"}}; }
    std::string expect(const Model &, bool refused) const override
    {
        return refused ? "9002" : "0000";
    }
    void apply(Model &m) const override { m.users[id].deleting = true; }
    std::string send(const Model &m, Korzgw &k) const override
    {
        return k.request("0401", update('D', id, "", m.users.at(id).name), "0402");
    }
    void show(std::ostream &os) const override { os << "delete " << shown(id); }
};

// The manager renames a user, active from the next day (0401 M): a
// deletion not yet taken effect is withdrawn.
struct RenameUser : Change {
    std::string id, name;
    explicit RenameUser(const Model &m) : id(*someUser(m)), name(*textOf(10)) {}
    RenameUser(std::string i, std::string n) : id(i), name(n) {}

    void checkPreconditions(const Model &m) const override { RC_PRE(m.users.count(id) != 0u); }
    Written written(const Model &) const override
    {
        return typable(name) ? Written{{"users.csv"}} : Written{};
    }
    std::string expect(const Model &, bool refused) const override
    {
        return refused ? "9002" : typable(name) ? "0000" : "0002";
    }
    void apply(Model &m) const override
    {
        if (!typable(name))
            return;
        m.users[id].name = name;
        m.users[id].deleting = false;
    }
    std::string send(const Model &, Korzgw &k) const override
    {
        return k.request("0401", update('M', id, "", name), "0402");
    }
    void show(std::ostream &os) const override
    {
        os << "rename " << shown(id) << " to " << shown(name);
    }
};

// The manager declares a user's trader quotas (upload 020, notice 0105):
// the notice's answer and the verdict of the result file's line.
struct DeclareQuotas : Change {
    std::string id;
    Quotas quotas;
    explicit DeclareQuotas(const Model &m) : id(*someUser(m))
    {
        for (long long &q : quotas)
            q = *rc::gen::oneOf(rc::gen::inRange<long long>(0, 1000),
                                rc::gen::inRange<long long>(0, 1000000000000LL));
    }
    DeclareQuotas(std::string i, long long each) : id(i) { quotas.fill(each); }

    void checkPreconditions(const Model &m) const override { RC_PRE(m.users.count(id) != 0u); }
    // "00", or "03" for a quota below what today's deals used of it.
    std::string verdict(const Model &m) const
    {
        const ModelUser &u = m.users.at(id);
        for (size_t i = 0; i < kQuotas; ++i)
            if (quotas[i] < u.used[i])
                return "03";
        return "00";
    }
    // Both quota files are written, the trader quotas' carrying it.
    Written written(const Model &) const override
    {
        return {{"dealerquotas.csv", "quotas.csv"}, {}, 1};
    }
    // A refused declaration's taken line is "05", one it rejected keeps why.
    std::string expect(const Model &m, bool refused) const override
    {
        return (refused ? "9002 " : "0000 ") +
               (refused && verdict(m) == "00" ? std::string("05") : verdict(m));
    }
    void apply(Model &m) const override
    {
        if (verdict(m) == "00")
            m.users[id].quotas = quotas;
    }
    std::string send(const Model &m, Korzgw &k) const override
    {
        const ModelUser &u = m.users.at(id);
        std::string line = std::string(kFirm) + u.number + pad(id, 8) + pad(u.name, 10);
        for (long long q : quotas)
            line += amount(q);
        const std::string uploaded = k.managerUpload("020", line + "\r\n");
        if (uploaded != "0000")
            return "the upload answered " + uploaded;
        const std::string code = k.request("0105", "020", "0106");
        if (code.size() != 4)
            return code;
        std::string result;
        const std::string fetched = k.managerDownload("021", result);
        if (fetched != "0000")
            return code + ", the result file answered " + fetched;
        return code + " " + result.substr(result.size() < 4 ? 0 : result.size() - 4, 2);
    }
    void show(std::ostream &os) const override
    {
        os << "declare quotas of " << shown(id) << " from " << quotas[0];
    }
};

// The manager replaces the firm's suspended FRA list (upload 026, notice 0105).
struct SuspendFirms : Change {
    std::vector<std::string> firms;
    explicit SuspendFirms(const Model &)
        : firms(*rc::gen::unique<std::vector<std::string>>(rc::gen::elementOf(
              std::vector<std::string>(std::begin(kFraFirms), std::end(kFraFirms)))))
    {
    }

    Written written(const Model &) const override { return {{"suspended.csv"}}; }
    std::string expect(const Model &, bool refused) const override
    {
        return refused ? "9002" : "0000";
    }
    void apply(Model &m) const override
    {
        m.suspended = firms;
        std::sort(m.suspended.begin(), m.suspended.end());
    }
    std::string send(const Model &, Korzgw &k) const override
    {
        std::string bytes;
        for (const std::string &f : firms)
            bytes += f + "\r\n";
        const std::string uploaded = k.managerUpload("026", bytes);
        return uploaded != "0000" ? "the upload answered " + uploaded
                                  : k.request("0105", "026", "0106");
    }
    void show(std::ostream &os) const override
    {
        os << "suspend";
        for (const std::string &f : firms)
            os << " " << f;
    }
};

// The manager sets the firm's company quote ranges (0407).
struct SetRanges : Change {
    std::array<int, 4> ranges;
    explicit SetRanges(const Model &)
    {
        for (int &r : ranges)
            r = *rc::gen::inRange(0, 1000);
    }

    Written written(const Model &) const override { return {{"quoteranges.csv"}}; }
    std::string expect(const Model &, bool refused) const override
    {
        return refused ? "9002" : "0000";
    }
    void apply(Model &m) const override { m.ranges = ranges; }
    std::string send(const Model &, Korzgw &k) const override
    {
        char body[32];
        std::snprintf(body, sizeof body, "%s%03d%03d%03d%03d", kFirm, ranges[0], ranges[1],
                      ranges[2], ranges[3]);
        return k.request("0407", body, "0408");
    }
    void show(std::ostream &os) const override
    {
        os << "ranges " << ranges[0] << " " << ranges[1] << " " << ranges[2] << " " << ranges[3];
    }
};

// A user logs in at the second terminal: taken when he works today; then
// his stored profile is fetched and, when drawn, replaced (the answer of
// the upload, "none" without one).
struct LogIn : Change {
    std::string id;
    bool upload;
    std::string profile;
    explicit LogIn(const Model &m)
        : id(*someUser(m)), upload(*rc::gen::element(true, true, true, false)),
          profile(*rc::gen::container<std::string>(rc::gen::arbitrary<char>()))
    {
    }
    LogIn(std::string i, std::string p) : id(i), upload(!p.empty()), profile(p) {}

    void checkPreconditions(const Model &m) const override { RC_PRE(m.users.count(id) != 0u); }
    bool uploads(const Model &m) const
    {
        return !m.users.at(id).pending && upload && !profile.empty();
    }
    Written written(const Model &m) const override
    {
        return uploads(m) ? Written{{"profiles/USER.tar.gz"}} : Written{};
    }
    std::string expect(const Model &m, bool refused) const override
    {
        return refused ? "0004" : uploads(m) ? "0000" : "none";
    }
    void apply(Model &m) const override
    {
        if (uploads(m)) {
            m.users[id].hasProfile = true;
            m.users[id].profile = profile;
        }
    }
    std::string send(const Model &m, Korzgw &k) const override
    {
        const ModelUser &u = m.users.at(id);
        const std::string login = k.logIn(id, u.password);
        if (u.pending) {
            RC_ASSERT(login.compare(0, 9, "0202 0000") != 0);
            k.logOut();
            return "none";
        }
        RC_ASSERT(login.compare(0, 9, "0202 0000") == 0);
        std::string bytes;
        const std::string fetched = k.userFiles().download("U01", bytes);
        if (u.hasProfile) {
            RC_ASSERT(fetched == std::string("0000"));
            RC_ASSERT(bytes == u.profile);
        } else {
            RC_ASSERT(fetched == std::string("0002"));
        }
        const std::string uploaded = uploads(m) ? k.userFiles().upload("U01", profile) : "none";
        k.logOut();
        return uploaded;
    }
    void show(std::ostream &os) const override
    {
        os << "log in " << shown(id);
        if (upload)
            os << ", upload a profile of " << profile.size() << " bytes";
    }
};

// The next day (the control's "nextday"): the added users work, the deleted
// ones go with their quotas and profiles. Its answer: "OK" or "ERR" with
// the file it could not write.
struct NextDay : Change {
    explicit NextDay(const Model &) {}
    NextDay() = default;

    bool removes(const Model &m) const
    {
        for (const auto &u : m.users)
            if (u.second.deleting)
                return true;
        return false;
    }
    // The user table first: his removal's record.
    Written written(const Model &m) const override
    {
        if (!removes(m))
            return {{"users.csv"}};
        bool profiles = false;
        for (const auto &u : m.users)
            profiles = profiles || (u.second.deleting && u.second.hasProfile);
        return {{"users.csv", "quotas.csv"}, {"profiles/USER.tar.gz"}, 0, profiles};
    }
    std::string expect(const Model &, bool refused) const override
    {
        return refused ? "ERR" : "OK";
    }
    void apply(Model &m) const override
    {
        for (auto u = m.users.begin(); u != m.users.end();) {
            if (u->second.deleting) {
                m.gone.insert(u->first);
                u = m.users.erase(u);
            } else {
                u->second.pending = false;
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
    void show(std::ostream &os) const override { os << "nextday"; }
};

// The steps of a file's durable write, each a fault point.
const std::vector<std::string> kSteps = {"open", "write", "sync", "rename", "folder"};

std::vector<std::string> Written::steps(const std::string &file) const
{
    if (std::find(files.begin(), files.end(), file) != files.end())
        return kSteps;
    if (std::find(asides.begin(), asides.end(), file) == asides.end())
        return {};
    return asideMoved ? std::vector<std::string>{"rename", "folder"}
                      : std::vector<std::string>{"rename"};
}

// How a store's write goes wrong: its step fails with the system's error
// (no space, an I/O error), or korzgw dies as it comes to the step.
struct Fault {
    int failure = 0; // 0: korzgw dies
    std::string file, step;
    std::string point() const
    {
        return std::string("store/") + (failure ? "fail/" : "die/") + file + "/" + step;
    }
};

// What a restart holds after a change whose write failed or died at that
// step: its temporary files are all written before the first rename, so
// until the first rename nothing of the change is on disk; its files'
// folders are synced last.
enum class WriteOutcome { Refused, Before, After };
WriteOutcome outcomeOf(const Written &w, const Fault &f)
{
    const auto at = std::find(w.files.begin(), w.files.end(), f.file);
    const size_t file = size_t(at - w.files.begin());
    const bool aside = at == w.files.end();
    const bool first = !aside && file == 0;
    if (f.step == "open" || f.step == "write" || f.step == "sync" || (f.step == "rename" && first))
        return f.failure ? WriteOutcome::Refused : WriteOutcome::Before;
    // Past the first rename a failure tears the store, and korzgw stops.
    if (f.step == "folder" || aside || file > w.carrier)
        return WriteOutcome::After;
    return WriteOutcome::Before;
}

// A change drawn as the model stands.
template <class C> std::shared_ptr<const Change> drawn(const Model &m)
{
    return std::make_shared<const C>(m);
}

// A change whose write fails, or inside whose write korzgw dies: refused
// and nothing changed, or korzgw ended and started again as before the
// change or as after it, never a third state.
struct Faulty : Command {
    std::shared_ptr<const Change> change;
    Fault fault;

    explicit Faulty(const Model &m)
    {
        // The next day most often: a removal's write is the one of several
        // files. (An element, not a range, which is scaled by the size.)
        using Draw = std::shared_ptr<const Change> (*)(const Model &);
        change = (*rc::gen::elementOf(std::vector<Draw>{
            &drawn<AddUser>, &drawn<DeleteUser>, &drawn<RenameUser>, &drawn<DeclareQuotas>,
            &drawn<SuspendFirms>, &drawn<SetRanges>, &drawn<LogIn>, &drawn<NextDay>,
            &drawn<NextDay>, &drawn<NextDay>}))(m);
        const Written w = change->written(m);
        if (!w.any())
            RC_DISCARD("the change writes nothing");
        std::vector<std::string> files = w.files;
        files.insert(files.end(), w.asides.begin(), w.asides.end());
        fault.file = *rc::gen::elementOf(files);
        fault.step = *rc::gen::elementOf(w.steps(fault.file));
        fault.failure = *rc::gen::element(0, ENOSPC, EIO);
    }
    Faulty(std::shared_ptr<const Change> c, Fault f) : change(std::move(c)), fault(std::move(f)) {}

    // The change writes the file still (shrinking takes commands away).
    void checkPreconditions(const Model &m) const override
    {
        change->checkPreconditions(m);
        const std::vector<std::string> steps = change->written(m).steps(fault.file);
        RC_PRE(std::find(steps.begin(), steps.end(), fault.step) != steps.end());
    }
    WriteOutcome outcome(const Model &m) const { return outcomeOf(change->written(m), fault); }
    void apply(Model &m) const override
    {
        if (outcome(m) == WriteOutcome::After)
            change->apply(m);
    }
    void run(const Model &m, Korzgw &k) const override
    {
        RC_ASSERT(k.failOnce(fault.point(), fault.failure ? fault.failure : 1));
        const std::string said = change->send(m, k);
        const WriteOutcome outcome = this->outcome(m);
        if (outcome == WriteOutcome::Refused) {
            // A point of a step the change did not reach must not stay.
            k.disable(fault.point());
            RC_ASSERT(said == change->expect(m, true));
            agrees(m, k);
            profilesAsHeld(m, k);
            return;
        }
        // Killed by its point, or stopped on the torn store before it told.
        RC_ASSERT(k.ended() == std::string(fault.failure ? "exit 3" : "killed"));
        Model after = m;
        if (outcome == WriteOutcome::After)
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
// model holds.
struct Restart : Command {
    bool kill;
    explicit Restart(const Model &) : kill(*rc::gen::arbitrary<bool>()) {}
    explicit Restart(bool k) : kill(k) {}
    void apply(Model &) const override {}
    void run(const Model &m, Korzgw &k) const override
    {
        if (kill)
            k.kill();
        else
            RC_ASSERT(k.stop() == 0);
        startsAsHeld(m, k);
    }
    void show(std::ostream &os) const override { os << (kill ? "kill -9, start" : "stop, start"); }
};

// korzgw's queries, at any time.
struct Query : Command {
    explicit Query(const Model &) {}
    Query() = default;
    void apply(Model &) const override {}
    void run(const Model &m, Korzgw &k) const override { agrees(m, k); }
    void show(std::ostream &os) const override { os << "query"; }
};

// The sample's state of firm 0001 as the model starts from it: dealer1 with
// his sample quotas, the others' IDs, the firm's list and ranges as korzgw
// first answers them.
Model sampleModel(Korzgw &k)
{
    Model m;
    ModelUser dealer1;
    dealer1.name = "\xA4\xFD\xA4\x6A\xA9\xFA";
    dealer1.password = "pass1111";
    dealer1.number = "10001";
    m.users["dealer1"] = dealer1;
    m.others = {"dealer2", "trader3", "dealer4", "manager1", "backoff2", "newuser", "retired"};
    m.otherNumbers = {10002, 10003};
    std::string bytes;
    k.managerDownload("022", bytes);
    for (size_t at = 0; at + kQuotaLine <= bytes.size(); at += kQuotaLine)
        if (bytes.compare(at + 9, 8, "dealer1 ") == 0) {
            ModelUser &u = m.users["dealer1"];
            u.name = bytes.substr(at + 17, 10);
            u.name.erase(u.name.find_last_not_of(' ') + 1);
            for (size_t i = 0; i < kQuotas; ++i) {
                u.quotas[i] = std::atoll(bytes.substr(at + 27 + i * 24, 12).c_str());
                u.used[i] = u.quotas[i] - std::atoll(bytes.substr(at + 39 + i * 24, 12).c_str());
            }
        }
    k.managerDownload("027", bytes);
    for (size_t at = 0; at + 4 <= bytes.size(); at += 6)
        m.suspended.push_back(bytes.substr(at, 4));
    std::string answer;
    k.request("0409", "", "0410", &answer);
    for (size_t at = 27; at + 16 <= answer.size(); at += 16)
        if (answer.compare(at, 4, kFirm) == 0)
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
        p.maxSuccess = 12;
        p.maxSize = 40;
    }
    return p;
}

using Row = std::vector<std::shared_ptr<const Command>>;

// Commands run in their order from the sample's state, once (a sequence a
// run or an issue found): the first that fails is said as the model says it.
std::string runRow(const Row &row)
{
    rc::detail::TestMetadata metadata;
    metadata.id = "KorzgwKeptStateModel row";
    rc::detail::TestParams once = rc::detail::configuration().testParams;
    once.maxSuccess = 1;
    once.disableShrinking = true;
    const auto result = rc::detail::checkTestable(
        [&row] {
            Korzgw k;
            RC_ASSERT(k.start() == std::string());
            rc::state::runAll(row, sampleModel(k), k);
        },
        metadata, once);
    if (result.template is<rc::detail::SuccessResult>())
        return std::string();
    std::ostringstream said;
    rc::detail::printResultMessage(result, said);
    for (const auto &c : row) {
        said << "\n  ";
        c->show(said);
    }
    return said.str();
}

template <class C, class... Args> std::shared_ptr<const Command> cmd(Args... args)
{
    return std::make_shared<const C>(args...);
}

std::shared_ptr<const Command> faulty(std::shared_ptr<const Change> change, int failure,
                                      const std::string &file, const std::string &step)
{
    return std::make_shared<const Faulty>(std::move(change), Fault{failure, file, step});
}

} // namespace keptmodel

TEST(KorzgwKeptStateModel, WhatKorzgwConfirmedItKeepsAcrossDaysAndRestarts)
{
    using namespace keptmodel;
    korztest::LibraryClock clock;
    rc::detail::TestMetadata metadata;
    metadata.id = "KorzgwKeptStateModel";
    metadata.description = "what korzgw confirmed it keeps";
    const auto result = rc::detail::checkTestable(
        [] {
            Korzgw k;
            RC_ASSERT(k.start() == std::string());
            const Model initial = sampleModel(k);
            // Weighted toward what collides: removals, the next day,
            // restarts and failing writes.
            rc::state::check(
                initial, k,
                rc::state::gen::execOneOfWithArgs<AddUser, AddUser, DeleteUser, DeleteUser,
                                                  RenameUser, DeclareQuotas, SuspendFirms,
                                                  SetRanges, LogIn, LogIn, NextDay, NextDay,
                                                  Restart, Query, Faulty, Faulty, Faulty>());
            if (!k.dir().empty())
                RC_LOG() << "korzgw's folder: " << k.dir();
        },
        metadata, params());
    std::ostringstream said;
    rc::detail::printResultMessage(result, said);
    EXPECT_TRUE(result.template is<rc::detail::SuccessResult>()) << said.str();
}

// A user table that cannot be written: every change of it is refused (9002,
// nextday's ERR) and none of them is there, now or after a restart.
TEST(KorzgwKeptStateModel, AUserTableThatCannotBeWrittenRefusesEveryChange)
{
    using namespace keptmodel;
    korztest::LibraryClock clock;
    const std::string dealer1 = "dealer1";
    EXPECT_EQ(
        runRow({cmd<AddUser>(std::string("vic1"), std::string("Vic"), std::string("pw1")),
                faulty(std::make_shared<AddUser>("amy", "Amy", "pw2"), ENOSPC, "users.csv", "open"),
                faulty(std::make_shared<RenameUser>(dealer1, "Dan"), EIO, "users.csv", "write"),
                faulty(std::make_shared<DeleteUser>(dealer1), EIO, "users.csv", "sync"),
                faulty(std::make_shared<NextDay>(), ENOSPC, "users.csv", "rename"),
                cmd<Restart>(true), cmd<LogIn>(std::string("vic1"), std::string()), cmd<NextDay>(),
                cmd<LogIn>(std::string("vic1"), std::string())}),
        "");
}

// A removal by nextday killed at each step of its write (its files' open,
// write, sync and rename and their folders; the profile set aside), or
// failing at a step of each kind: the user is whole afterwards (his deletion
// may be withdrawn, he logs in with his profile and quotas) or gone whole
// (no login, no quotas, no profile for a new user of his ID), whatever comes
// next; a failure before the user table is replaced is refused.
TEST(KorzgwKeptStateModel, ARemovalKilledOrFailingAtAnyStepLeavesTheUserWholeOrGoneWhole)
{
    using namespace keptmodel;
    korztest::LibraryClock clock;
    std::vector<Fault> faults;
    for (const char *file : {"users.csv", "quotas.csv"})
        for (const std::string &step : kSteps)
            faults.push_back({0, file, step});
    faults.push_back({0, "profiles/USER.tar.gz", "rename"});
    faults.push_back({0, "profiles/USER.tar.gz", "folder"});
    faults.insert(faults.end(), {{ENOSPC, "quotas.csv", "open"},
                                 {EIO, "quotas.csv", "sync"},
                                 {EIO, "users.csv", "rename"},
                                 {EIO, "quotas.csv", "rename"},
                                 {EIO, "profiles/USER.tar.gz", "rename"},
                                 {EIO, "users.csv", "folder"}});
    const std::string vic = "vic1", profile = "vic1's profile";
    Model removing;
    removing.users[vic].deleting = true;
    for (const Fault &fault : faults) {
        SCOPED_TRACE(fault.point());
        Row row = {cmd<AddUser>(vic, std::string("Vic"), std::string("pw1")),
                   cmd<NextDay>(),
                   cmd<DeclareQuotas>(vic, 777LL),
                   cmd<LogIn>(vic, profile),
                   cmd<DeleteUser>(vic),
                   std::make_shared<const Faulty>(std::make_shared<NextDay>(), fault)};
        if (outcomeOf(NextDay().written(removing), fault) == WriteOutcome::After)
            // Gone: a new user of his ID starts without his profile and quotas.
            row.insert(row.end(), {cmd<AddUser>(vic, std::string("Amy"), std::string("pw2")),
                                   cmd<NextDay>(), cmd<LogIn>(vic, std::string()), cmd<Query>()});
        else
            // Whole: the deletion withdrawn, he works on with both.
            row.insert(row.end(),
                       {cmd<RenameUser>(vic, std::string("Victor")), cmd<LogIn>(vic, std::string()),
                        cmd<NextDay>(), cmd<Restart>(false), cmd<LogIn>(vic, std::string())});
        EXPECT_EQ(runRow(row), "");
    }
}
