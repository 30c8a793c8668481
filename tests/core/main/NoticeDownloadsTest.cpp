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
#include "core/text/CoreText.h"
#include "core/text/TextHelpers.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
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

// What the model knows of each file: a fetch queued or under way whose
// result has not reached the main window, and one folded after it.
struct FetchModel {
    std::deque<int> queued, ended; // file numbers, in the thread's order
    std::vector<bool> pending;
    std::vector<bool> fetchedOnce;
};

// The notices (and the keep-alive tick, no code) and the files they name,
// numbered as NoticeClient::files. The day's deals come under whatever code
// korzgw gives them: two codes, one file.
const struct NoticeRow {
    const char *what, *code, *key, *body;
    int file;
} kNotices[] = {
    {"announcements", "0597", "0000", "", 0},
    {"a file offered", "0599", "0000", "Q99", 1},
    {"the quotas", "0115", "0000", "022", 2},
    {"the IRS deals of the day", "0596", "IRS ", "I96", 3},
    {"the IRS deals again", "0596", "IRS ", "J96", 3},
    {"the keep-alive tick", "", "", "", 4},
};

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
        files = {objs.sys() + "Bulletin.dat", objs.down() + "Q99", objs.sys() + "UserQuota.txt",
                 objs.sys() + "IrsDailyTrades.dat", objs.down() + "999.txt"};
    }
    int fileOf(const std::string &path) const
    {
        return int(std::find(files.begin(), files.end(), path) - files.begin());
    }

    ClientObjects objs;
    FakePort port;
    TMainSession session{port};
    NoticeTransferThread thread;
    RecordingForm board{99};
    std::vector<std::string> files;
    int falseBoxes = 0;
};

// The real part against the model after every command.
void checkFetches(const FetchModel &m, NoticeClient &c)
{
    std::deque<int> queued, ended;
    for (const auto &r : c.thread.queued)
        queued.push_back(c.fileOf(r.path));
    for (const auto &r : c.thread.ended)
        ended.push_back(c.fileOf(r.path));
    RC_ASSERT(queued == m.queued);
    RC_ASSERT(ended == m.ended);
    for (size_t i = 0; i < c.files.size(); ++i) {
        RC_ASSERT(c.session.Downloads().Pending(c.files[i]) == bool(m.pending[i]));
        // Once fetched, a file is always there whole.
        if (m.fetchedOnce[i])
            RC_ASSERT(!readFileBytes(c.files[i]).empty());
    }
    RC_ASSERT(c.falseBoxes == 0);
}

using FetchCommand = rc::state::Command<FetchModel, NoticeClient>;

// A notice (or the keep-alive tick) of the list.
struct NoticeCmd : FetchCommand {
    int notice = *rc::gen::inRange(0, int(std::size(kNotices)));
    void apply(FetchModel &m) const override
    {
        const int file = kNotices[notice].file;
        const auto under = [file](const std::deque<int> &q) {
            return std::find(q.begin(), q.end(), file) != q.end();
        };
        if (under(m.queued) || under(m.ended))
            m.pending[size_t(file)] = true;
        else
            m.queued.push_back(file);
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
    bool ok = *rc::gen::arbitrary<bool>();
    void checkPreconditions(const FetchModel &m) const override { RC_PRE(!m.queued.empty()); }
    void apply(FetchModel &m) const override
    {
        if (ok)
            m.fetchedOnce[size_t(m.queued.front())] = true;
        m.ended.push_back(m.queued.front());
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
        const int file = m.ended.front();
        m.ended.pop_front();
        if (m.pending[size_t(file)]) {
            m.pending[size_t(file)] = false;
            m.queued.push_back(file);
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

// A new login on a new file channel: the old one's requests and results are
// gone, and what an earlier login fetched is no longer this one's (a failed
// first fetch of the announcements leaves an empty file, as at any login).
struct NewLoginCmd : FetchCommand {
    void apply(FetchModel &m) const override
    {
        m.queued.clear();
        m.ended.clear();
        m.pending.assign(m.pending.size(), false);
        m.fetchedOnce.assign(m.fetchedOnce.size(), false);
    }
    void run(const FetchModel &m, NoticeClient &c) const override
    {
        c.thread.queued.clear();
        c.thread.ended.clear();
        c.session.Downloads().Forget();
        c.session.State.BulletinFetched = false; // as the login's start has it
        checkFetches(nextState(m), c);
    }
    void show(std::ostream &os) const override { os << "new login"; }
};

// A fixed seed and a size for ctest; RC_PARAMS runs it longer.
rc::detail::TestParams fetchModelParams()
{
    rc::detail::TestParams p = rc::detail::configuration().testParams;
    if (!std::getenv("RC_PARAMS")) {
        p.seed = 109;
        p.maxSuccess = 100;
        p.maxSize = 50;
    }
    return p;
}

} // namespace

// Notices of five files (one of them under two codes), transfers ending and
// their results arriving in any order the file channel allows, a new login:
// one fetch at a time per file, one more after it for the notices
// meanwhile, and the announcements window never finds its file missing or
// empty.
TEST(NoticeDownloadsModel, OneFetchAtATimeAndNoFileEverEmptied)
{
    rc::detail::TestMetadata meta;
    meta.id = "NoticeDownloadsModel/OneFetchAtATimeAndNoFileEverEmptied";
    const auto result = rc::detail::checkTestable(
        [] {
            NoticeClient client;
            FetchModel model;
            model.pending.assign(client.files.size(), false);
            model.fetchedOnce.assign(client.files.size(), false);
            rc::state::check(model, client,
                             rc::state::gen::execOneOfWithArgs<NoticeCmd, TransferCmd, ResultCmd,
                                                               NewLoginCmd>());
        },
        meta, fetchModelParams());
    std::ostringstream why;
    rc::detail::printResultMessage(result, why);
    EXPECT_TRUE(result.template is<rc::detail::SuccessResult>()) << why.str();
}
