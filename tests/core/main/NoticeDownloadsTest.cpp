// The main window's downloads under bursts of the host's notices: each file
// is fetched once at a time, the notices meanwhile fold into one more fetch
// after it, and a file is replaced whole when its fetch ends, never emptied
// or removed before, so the announcements window never reads an empty file.
#include "CoreTestSupport.h"
#include "LoginTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "core/login/LoginSetup.h"
#include "core/main/RecordDispatcher.h"
#include "core/session/MainDownloads.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreCodes.h"
#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <rapidcheck.h>
#include <rapidcheck/state.h>
#include <set>
#include <sstream>

using namespace korz;
using namespace korztest;

namespace
{

// FunCode + FormID (key padded to 8) + MsgTime + ErrorCode + body.
std::string noticeRecord(const std::string &code, const std::string &key, const std::string &body)
{
    return code + PadLeft(key, 8, '0') + "093000" + "0000" + body;
}

// "down FORMID CODE PATH" of the recording queue: the code.
std::string requestedCode(const std::string &request)
{
    return request.substr(14, 3);
}

class NoticeBurst : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        objs.user.SetUserType("15"); // all four desks
        objs.user.UserID = "dealer01";
        objs.ap->SetUserDir();
        session.State.LoggedIn = true;
    }

    // Every file a notice or the login may fetch, in place with content of
    // its own.
    std::map<std::string, std::string> placeFiles()
    {
        std::map<std::string, std::string> placed;
        for (const std::string &path :
             {objs.sys() + "Bulletin.dat", objs.sys() + "Login.tbl", objs.sys() + "UserQuota.txt",
              objs.sys() + "FraDailyTrades.dat", objs.sys() + "IrsDailyTrades.dat",
              objs.sys() + "ForDailyTrades.dat", objs.sys() + "OptDailyTrades.dat",
              objs.down() + "5Q7", objs.down() + "UserProfile.tar.gz", objs.down() + "gzipbasic",
              objs.down() + "999.txt"}) {
            placed[path] = "whole " + path + "\r\n";
            if (readFileBytes(path) != placed[path])
                writeFileBytes(path, placed[path]);
        }
        return placed;
    }

    ClientObjects objs;
    FakePort port;
    TMainSession session{port};
    RecordingFileQueue files;
    ScriptedMessageBoxes boxes; // the host-link notices ask
    RecordingForm loginWindow{85};
};

} // namespace

// Every record the main window handles itself, with the main window's key
// and the file codes of the login table, of the quotas and of a notice, and
// with each product's key: a burst fetches each file it names once, empties
// or removes none, and the end of that fetch asks for exactly one more.
TEST_F(NoticeBurst, EachFileIsFetchedOnceAndOnceMoreAfterIt)
{
    const int kBurst = 100;
    const std::pair<const char *, const char *> named[] = {
        {"0000", "004"}, {"0000", "022"}, {"0000", "5Q7"}, {"FRA ", "5Q7"},
        {"IRS ", "5Q7"}, {"FOR ", "5Q7"}, {"OPT ", "5Q7"}};
    std::set<std::string> reached;
    for (const std::string &code : session.Dispatcher().OwnCodes())
        for (const auto &[key, file] : named) {
            const std::string notice = noticeRecord(code, key, file);
            SCOPED_TRACE(notice);
            const auto placed = placeFiles();
            files.requests.clear();
            for (int i = 0; i < kBurst; ++i)
                session.Dispatcher().DispatchHostRecord(notice);
            const std::vector<std::string> fetched = files.requests;
            std::map<std::string, int> perFile;
            for (const std::string &r : fetched)
                ++perFile[r];
            for (const auto &f : perFile)
                EXPECT_EQ(f.second, 1) << "fetches at once of " << f.first;
            for (const auto &p : placed)
                EXPECT_EQ(readFileBytes(p.first), p.second) << "emptied or removed";

            // Each fetch's end asks for the one the burst folded after it,
            // and that one's end for none.
            for (const std::string &r : fetched) {
                reached.insert(r.substr(18));
                for (const bool more : {true, false}) {
                    SCOPED_TRACE(r + (more ? ": once more" : ": no more"));
                    files.requests.clear();
                    session.Dispatcher().FileTransferAck("00000000", requestedCode(r), "0000",
                                                         "Successful");
                    std::vector<std::string> again;
                    for (const std::string &a : files.requests)
                        if (requestedCode(a) == requestedCode(r))
                            again.push_back(a);
                    EXPECT_EQ(again,
                              more ? std::vector<std::string>{r} : std::vector<std::string>{});
                }
            }
        }

    // The keep-alive tick alike.
    files.requests.clear();
    for (int i = 0; i < kBurst; ++i)
        session.Login().Timer999Timer();
    ASSERT_EQ(files.requests.size(), 1u);
    reached.insert(files.requests[0].substr(18));
    // The bursts reached every file the main window fetches.
    const auto placed = placeFiles();
    std::set<std::string> every;
    for (const auto &p : placed)
        every.insert(p.first);
    EXPECT_EQ(reached, every);
}

// The one place's own rules, where no notice can reach them: a completion,
// which carries only the code, ends the oldest fetch of that code (the
// channel serves them in turn), and a fetch that cannot be asked for leaves
// nothing in flight, so the file's later fetches are asked for, never folded
// into one that will not end.
TEST(MainDownloads, ACompletionEndsTheOldestFetchOfItsCodeAndARefusedOneLeavesNothing)
{
    RecordingFileQueue files;
    const std::string a = "/data/A.dat", b = "/data/B.dat", c = "/data/C.dat",
                      bad = "/data/no such";
    // A fetch of the path under the code, or (no path) the code's completion.
    const struct Step {
        const char *what, *code;
        std::string path;
        bool result;
        std::string asked; // the code and path asked for now; empty: none
        bool pendingA, pendingB;
    } steps[] = {
        {"A under C01", "C01", a, true, "C01 " + a, false, false},
        {"B under C01", "C01", b, true, "C01 " + b, false, false},
        {"C01 ended: A's", "C01", "", true, "", false, false},
        {"B again folds", "C02", b, true, "", false, true},
        {"A again is asked", "C01", a, true, "C01 " + a, false, true},
        {"C01 ended: B's, and its fold is asked", "C01", "", true, "C02 " + b, false, false},
        {"a name the channel refuses", "C03", bad, false, "", false, false},
        {"refused again, never folded", "C03", bad, false, "", false, false},
        {"C under C03", "C03", c, true, "C03 " + c, false, false},
        {"C03 ended: C's, not the refused one's", "C03", "", true, "", false, false},
        {"C again is asked", "C04", c, true, "C04 " + c, false, false},
    };
    MainDownloads downloads;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        files.requests.clear();
        if (step.path.empty())
            downloads.Ended(step.code);
        else
            EXPECT_EQ(downloads.Fetch(step.code, step.path), step.result);
        std::string asked;
        for (const std::string &r : files.requests)
            asked += (asked.empty() ? "" : "; ") + r.substr(14);
        EXPECT_EQ(asked, step.asked);
        EXPECT_EQ(downloads.Pending(a), step.pendingA);
        EXPECT_EQ(downloads.Pending(b), step.pendingB);
        EXPECT_FALSE(downloads.Pending(bad));
    }
}

namespace
{

// The file channel as its transfer thread serves it: requests in turn, each
// written beside its file and put in place whole when it ends, its result
// handed to the main window later, from the event loop.
class NoticeTransferThread : public FileTransferQueue
{
  public:
    NoticeTransferThread() { old_ = setFileTransferQueue(this); }
    ~NoticeTransferThread() override { setFileTransferQueue(old_); }
    void QueueDownload(const std::string &, const std::string &FileCode,
                       const std::string &LocalPath, char) override
    {
        queued.push_back({FileCode, LocalPath});
    }
    void QueueUpload(const std::string &, const std::string &, const std::string &) override {}

    // The oldest request's transfer ends: its file is in place, or, failed,
    // as it was.
    void transfer(bool ok)
    {
        Request r = queued.front();
        queued.pop_front();
        if (ok) {
            const std::string part = r.path + ".part";
            writeFileBytes(part, r.code + " fetch " + std::to_string(++count) + "\r\n");
            std::rename(part.c_str(), r.path.c_str());
        }
        r.ok = ok;
        ended.push_back(r);
    }

    struct Request {
        std::string code, path;
        bool ok = true;
    };
    std::deque<Request> queued, ended;
    int count = 0;

  private:
    FileTransferQueue *old_;
};

// A fetch as the model sees it: the file (numbered as NoticeClient::files)
// and the code it is asked for under; ended, whether it ended well.
struct Fetch {
    int file;
    std::string code;
    bool ok = true;
    bool operator==(const Fetch &o) const { return file == o.file && code == o.code && ok == o.ok; }
};
std::ostream &operator<<(std::ostream &os, const Fetch &f)
{
    return os << f.file << ":" << f.code << (f.ok ? "" : " failed");
}

// What the model knows of each file: a fetch queued or under way whose
// result has not reached the main window, one folded after it (under the
// last notice's code), whether it came whole since the login; and of the
// announcements, whether this login's came whole, and whether a login whose
// fetch of them failed left them empty.
struct FetchModel {
    std::deque<Fetch> queued, ended; // in the thread's order
    std::vector<bool> pending;
    std::vector<std::string> pendingCode;
    std::vector<bool> fetchedOnce;
    bool bulletinFetched = false;
    bool bulletinEmptied = false;
};

// The notices (and the keep-alive tick, no code), the files they name,
// numbered as NoticeClient::files, and the code each is asked for under. The
// day's deals come under whatever code korzgw gives them: two codes, one
// file, and one code, two files (whose completions, which carry only the
// code, end them in the order asked). The weights favour the notices whose
// fetches collide.
const struct NoticeRow {
    const char *what, *code, *key, *body;
    int file;
    const char *asked;
    size_t weight;
} kNotices[] = {
    {"announcements", "0597", "0000", "", 0, "003", 2},
    {"a file offered", "0599", "0000", "Q99", 1, "Q99", 1},
    {"the quotas", "0115", "0000", "022", 2, "022", 1},
    {"the IRS deals of the day", "0596", "IRS ", "I96", 3, "I96", 3},
    {"the IRS deals again", "0596", "IRS ", "J96", 3, "J96", 2},
    {"the keep-alive tick", "", "", "", 4, "999", 1},
    {"the FRA deals under the IRS deals' code", "0596", "FRA ", "I96", 5, "I96", 3},
};
// What the login fetches, in its order: the profile, the announcements, the
// base data.
const Fetch kLoginFetches[] = {{6, "U01"}, {0, "003"}, {7, "001"}};
constexpr int kNoticeFiles = 6; // the files before are the notices'

struct NoticeClient {
    NoticeClient()
    {
        objs.user.UserID = "dealer01";
        objs.ap->SetUserDir();
        session.State.LoggedIn = true;
        // The announcements window reads the file on every word that it came.
        board.onMessage = [this](const WindowMessage &m) {
            if (m.msg != WM_DISPATCHDATA || m.wParam != cmAnnouncement)
                return;
            std::vector<std::string> lines;
            if (!fileExists(files[0]) || !readTextLines(files[0], lines) ||
                std::all_of(lines.begin(), lines.end(),
                            [](const std::string &l) { return l.empty(); }))
                ++falseBoxes;
        };
        files = {objs.sys() + "Bulletin.dat",
                 objs.down() + "Q99",
                 objs.sys() + "UserQuota.txt",
                 objs.sys() + "IrsDailyTrades.dat",
                 objs.down() + "999.txt",
                 objs.sys() + "FraDailyTrades.dat",
                 objs.down() + "UserProfile.tar.gz",
                 objs.down() + "gzipbasic"};
    }
    int fileOf(const std::string &path) const
    {
        return int(std::find(files.begin(), files.end(), path) - files.begin());
    }

    ScopedClock clock{QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0))}; // the login sets it
    ClientObjects objs;
    FakePort port;
    TMainSession session{port};
    NoticeTransferThread thread;
    RecordingForm board{99};
    ScriptedMessageBoxes boxes; // the login's: a failed base data, the profile's
    std::vector<std::string> files;
    int falseBoxes = 0;
};

FetchModel initialFetchModel()
{
    FetchModel m;
    const size_t n = std::size(kNotices) + 2;
    m.pending.assign(n, false);
    m.pendingCode.assign(n, std::string());
    m.fetchedOnce.assign(n, false);
    return m;
}

// The real part against the model after every command.
void checkFetches(const FetchModel &m, NoticeClient &c)
{
    const auto seen = [&c](const std::deque<NoticeTransferThread::Request> &q) {
        std::deque<Fetch> out;
        for (const auto &r : q)
            out.push_back({c.fileOf(r.path), r.code, r.ok});
        return out;
    };
    RC_ASSERT(seen(c.thread.queued) == m.queued);
    RC_ASSERT(seen(c.thread.ended) == m.ended);
    for (size_t i = 0; i < c.files.size(); ++i) {
        RC_ASSERT(c.session.Downloads().Pending(c.files[i]) == bool(m.pending[i]));
        // Once fetched, a notice's file is always there whole (the login's
        // own are the login's to use up).
        if (m.fetchedOnce[i] && int(i) < kNoticeFiles)
            RC_ASSERT(!readFileBytes(c.files[i]).empty());
    }
    if (m.bulletinEmptied)
        RC_ASSERT(readFileBytes(c.files[0]).empty());
    RC_ASSERT(c.falseBoxes == 0);
}

using FetchCommand = rc::state::Command<FetchModel, NoticeClient>;

// A notice (or the keep-alive tick) of the list.
struct NoticeCmd : FetchCommand {
    int notice;
    NoticeCmd() : notice(*rc::gen::elementOf(weighted())) {}
    explicit NoticeCmd(int n) : notice(n) {}
    // Each notice as often as its weight says.
    static const std::vector<int> &weighted()
    {
        static const std::vector<int> w = [] {
            std::vector<int> v;
            for (size_t i = 0; i < std::size(kNotices); ++i)
                v.insert(v.end(), kNotices[i].weight, int(i));
            return v;
        }();
        return w;
    }
    void apply(FetchModel &m) const override
    {
        const NoticeRow &n = kNotices[notice];
        const auto under = [&n](const std::deque<Fetch> &q) {
            return std::any_of(q.begin(), q.end(),
                               [&n](const Fetch &f) { return f.file == n.file; });
        };
        if (under(m.queued) || under(m.ended)) {
            m.pending[size_t(n.file)] = true;
            m.pendingCode[size_t(n.file)] = n.asked;
        } else {
            m.queued.push_back({n.file, n.asked});
        }
    }
    void run(const FetchModel &m, NoticeClient &c) const override
    {
        const NoticeRow &n = kNotices[notice];
        if (*n.code)
            c.session.Dispatcher().DispatchHostRecord(noticeRecord(n.code, n.key, n.body));
        else
            c.session.Login().Timer999Timer();
        checkFetches(nextState(m), c);
    }
    void show(std::ostream &os) const override { os << "notice: " << kNotices[notice].what; }
};

// The transfer thread ends its oldest request, well or failed.
struct TransferCmd : FetchCommand {
    bool ok;
    TransferCmd() : ok(*rc::gen::arbitrary<bool>()) {}
    explicit TransferCmd(bool well) : ok(well) {}
    void checkPreconditions(const FetchModel &m) const override { RC_PRE(!m.queued.empty()); }
    void apply(FetchModel &m) const override
    {
        const int file = m.queued.front().file;
        if (ok) {
            m.fetchedOnce[size_t(file)] = true;
            if (file == 0)
                m.bulletinEmptied = false;
        }
        m.ended.push_back({file, m.queued.front().code, ok});
        m.queued.pop_front();
    }
    void run(const FetchModel &m, NoticeClient &c) const override
    {
        c.thread.transfer(ok);
        checkFetches(nextState(m), c);
    }
    void show(std::ostream &os) const override { os << "transfer " << (ok ? "ok" : "failed"); }
};

// The oldest ended transfer's result reaches the main window.
struct ResultCmd : FetchCommand {
    void checkPreconditions(const FetchModel &m) const override { RC_PRE(!m.ended.empty()); }
    void apply(FetchModel &m) const override
    {
        const Fetch ended = m.ended.front();
        const int file = ended.file;
        m.ended.pop_front();
        // The announcements: this login's came whole, or, while none has,
        // a failed fetch empties them (never what an earlier login fetched).
        if (file == 0 && ended.ok)
            m.bulletinFetched = true;
        else if (file == 0 && !m.bulletinFetched)
            m.bulletinEmptied = true;
        if (m.pending[size_t(file)]) {
            m.pending[size_t(file)] = false;
            m.queued.push_back({file, m.pendingCode[size_t(file)]});
        }
    }
    void run(const FetchModel &m, NoticeClient &c) const override
    {
        const NoticeTransferThread::Request r = c.thread.ended.front();
        c.thread.ended.pop_front();
        c.session.Dispatcher().FileTransferAck("00000000", r.code, r.ok ? "0000" : "1016",
                                               r.ok ? "Successful" : "Save failed");
        checkFetches(nextState(m), c);
    }
    void show(std::ostream &os) const override { os << "result"; }
};

// A new login as the main window runs it: a new file channel (the old one's
// requests and results are gone), then korzgw's login reply, whose login
// fetches its own files. What an earlier login fetched is no longer this
// one's.
struct NewLoginCmd : FetchCommand {
    void apply(FetchModel &m) const override
    {
        m.queued.clear();
        m.ended.clear();
        m.pending.assign(m.pending.size(), false);
        m.fetchedOnce.assign(m.fetchedOnce.size(), false);
        m.bulletinFetched = false;
        for (const Fetch &f : kLoginFetches)
            m.queued.push_back(f);
    }
    void run(const FetchModel &m, NoticeClient &c) const override
    {
        c.thread.queued.clear();
        c.thread.ended.clear();
        c.session.FileChannelOpened();
        c.session.Dispatcher().DispatchHostRecord(LoginReplyRecord());
        checkFetches(nextState(m), c);
    }
    static std::string LoginReplyRecord()
    {
        return std::string(FunCodes::LoginReply) + "0000 VQR" + "100000" + Statuses::Ok;
    }
    void show(std::ostream &os) const override { os << "new login"; }
};

// Sequences longer runs found, kept as rows.
const struct FoundRow {
    const char *what;
    std::function<rc::state::Commands<FetchCommand>()> commands;
} kFoundRows[] = {
    {"a completion ends the IRS deals asked first, not the FRA deals under the same code",
     [] {
         return rc::state::Commands<FetchCommand>{
             std::make_shared<NoticeCmd>(3), std::make_shared<NoticeCmd>(3),
             std::make_shared<NoticeCmd>(6), std::make_shared<TransferCmd>(false),
             std::make_shared<ResultCmd>()};
     }},
    {"the deals folded after a fetch are asked for under the last notice's code",
     [] {
         return rc::state::Commands<FetchCommand>{
             std::make_shared<NoticeCmd>(4), std::make_shared<NoticeCmd>(3),
             std::make_shared<TransferCmd>(false), std::make_shared<ResultCmd>()};
     }},
};

// A fixed seed and a size for ctest; RC_PARAMS runs it longer.
rc::detail::TestParams fetchModelParams()
{
    rc::detail::TestParams p = rc::detail::configuration().testParams;
    if (!std::getenv("RC_PARAMS")) {
        p.seed = 109;
        p.maxSuccess = 200;
        p.maxSize = 100;
    }
    return p;
}

// Runs the property as RapidCheck does; the failure's message, or empty.
std::string checkFetchModel(const std::string &id, const std::function<void()> &property,
                            const rc::detail::TestParams &params)
{
    rc::detail::TestMetadata meta;
    meta.id = id;
    const auto result = rc::detail::checkTestable(property, meta, params);
    if (result.template is<rc::detail::SuccessResult>())
        return {};
    std::ostringstream why;
    rc::detail::printResultMessage(result, why);
    return why.str();
}

} // namespace

// Notices of six files (one of them under two codes, two under one),
// transfers ending and their results arriving in any order the file channel
// allows, new logins through the login's own fetches: one fetch at a time
// per file, one more after it under the last notice's code, the
// announcements never found missing or empty by their window and emptied
// only by a login whose fetch of them failed.
TEST(NoticeDownloadsModel, OneFetchAtATimeAndNoFileEverEmptied)
{
    const std::string failure = checkFetchModel(
        "NoticeDownloadsModel/OneFetchAtATimeAndNoFileEverEmptied",
        [] {
            NoticeClient client;
            rc::state::check(initialFetchModel(), client,
                             rc::state::gen::execOneOfWithArgs<NoticeCmd, TransferCmd, ResultCmd,
                                                               NewLoginCmd>());
        },
        fetchModelParams());
    EXPECT_TRUE(failure.empty()) << failure;
}

TEST(NoticeDownloadsModel, TheSequencesLongerRunsFound)
{
    rc::detail::TestParams once = rc::detail::configuration().testParams;
    once.maxSuccess = 1;
    for (const FoundRow &row : kFoundRows) {
        SCOPED_TRACE(row.what);
        const auto commands = row.commands();
        const std::string failure = checkFetchModel(
            "NoticeDownloadsModel/TheSequencesLongerRunsFound",
            [&commands] {
                NoticeClient client;
                rc::state::runAll(commands, initialFetchModel(), client);
            },
            once);
        EXPECT_TRUE(failure.empty()) << failure;
    }
}
