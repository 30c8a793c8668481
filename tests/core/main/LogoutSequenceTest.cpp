// The logout and the main window's close over a scripted main window: the
// order of the steps, the forced logout, the bounded upload wait, a logout
// that starts during the wait, and the close with and without a login.
#include "core/main/LogoutSequence.h"
#include "CoreTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "core/main/LogoutHost.h"
#include "core/objects/TUserData.h"
#include "core/products/TFra.h"
#include "core/products/TIrs.h"
#include "core/profile/ProfileTrip.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace korz;
using namespace korztest;

namespace
{

// Declared ahead so ScriptedProfile can point back at the main window whose trace it writes to.
struct ScriptedMain;

// The session's profile: packing traced, the rest its own.
struct ScriptedProfile : ProfileTrip {
    // Set by ScriptedMain::Profile each time the profile is handed out; Pack dereferences it, so
    // Pack works only after Profile() was called.
    ScriptedMain *main = nullptr;
    Upload Pack() override;
};

// Each host step is pushed onto trace as a short string, so a test compares the whole order of a
// logout or close at once.
struct ScriptedMain : LogoutHost {
    std::vector<std::string> trace;
    bool loggedIn = true, connected = true, terminating = false;
    // now is the fake clock: only WaitTurn advances it, by 50 ms a turn. timeOutMs is handed out
    // as the upload wait's limit.
    std::int64_t now = 0, timeOutMs = 30000;
    // Pack returns this as the archive to upload; the last wait test clears it to show that no
    // archive means no wait.
    std::string archive = "/up/UserProfile.tar.gz";
    // Runs at each turn of the upload wait (what arrives meanwhile).
    std::function<void()> onWait;
    LogoutSequence *seq = nullptr;
    // The wait on screen: its limit while shown, -1 when gone; what each turn saw.
    std::int64_t waitShown = -1;
    // One entry per wait turn, so a test can check the wait stayed on screen, with its limit,
    // through every turn.
    std::vector<std::int64_t> waitShownAtTurns;

    bool LoggedIn() override { return loggedIn; }
    void ClearLoggedIn() override { trace.push_back("clearLoggedIn"), loggedIn = false; }
    bool MessageChannelConnected() override { return connected; }
    // The login could not download korzgw's copy into the folder.
    bool notRestored = false;
    ScriptedProfile profile;
    // Keeps the temporary folder alive as long as this main window; assigning a fresh ScriptedMain
    // drops it.
    std::shared_ptr<QTemporaryDir> data;
    ProfileTrip &Profile() override
    {
        profile.main = this;
        // Replays a login into a fresh temporary folder. Once the profile reports NotRestored the
        // guard skips this, so later calls keep the same folder.
        if (notRestored && !profile.NotRestored()) {
            data = std::make_shared<QTemporaryDir>();
            const std::string root = data->path().toStdString() + "/";
            profile.LoggingIn({root + "Users/dealer1/", root + "down.tar", root + "up.tar",
                               root + "sys/", root + "exports/"});
            profile.Downloaded(124, "00001");
        }
        return profile;
    }
    // What the open windows' stores do to the user folder.
    bool storesChange = false;
    // The store is traced; storesChange says whether it altered the user folder, which decides a
    // close's upload of an unchanged profile.
    bool StoreWindowSettings() override { return trace.push_back("store"), storesChange; }
    void RequestProfileUpload(const std::string &p) override { trace.push_back("upload " + p); }
    std::int64_t UploadTimeOutMs() override { return timeOutMs; }
    void BeginUploadWait(std::int64_t limitMs) override { waitShown = limitMs; }
    void EndUploadWait() override { waitShown = -1; }
    // Records what was on screen, then moves the clock before onWait runs; with a 1000 ms limit
    // the wait takes 1000 / 50 = 20 turns.
    void WaitTurn() override
    {
        waitShownAtTurns.push_back(waitShown);
        now += 50;
        if (onWait)
            onWait();
    }
    std::int64_t NowMs() override { return now; }
    bool Terminating() override { return terminating; }
    void StopTimers() override { trace.push_back("stopTimers"); }
    void SendHostRecord(const std::string &r) override { trace.push_back("send " + r); }
    void FlushMessageChannel(int ms) override { trace.push_back("flush " + std::to_string(ms)); }
    void DisconnectFix() override { trace.push_back("disconnect"), connected = false; }
    // The child windows: whether they let themselves close, what they hold,
    // and how often they were asked.
    bool childrenMayClose = true;
    QStringList unsaved;
    int childAsks = 0;
    bool ChildrenMayClose(const std::function<bool()> &thenAsk) override
    {
        // The ask is counted first; thenAsk runs only if the children allow closing, so a refusing
        // child means no question box at all.
        return ++childAsks, childrenMayClose && thenAsk();
    }
    QStringList ChildrenUnsavedWork() override { return unsaved; }
    void CloseChildForms(bool keep) override
    {
        trace.push_back(keep ? "closeChildren keep" : "closeChildren");
    }
    void CloseLoginWindows() override { trace.push_back("closeLoginWindows"); }
    void SetLoginMenu(const QString &c, bool e) override
    {
        trace.push_back("menu " + c.toStdString() + (e ? " on" : " off"));
    }
    void SetMainCaption(const QString &c) override
    {
        trace.push_back("caption " + c.toStdString());
    }
    void ResetLoginState() override { trace.push_back("reset"); }
    void EnableMenusByState() override { trace.push_back("menus"); }
    void ClearStatusPanels() override { trace.push_back("panels"); }
    void DeleteRateIndexMenus() override { trace.push_back("rateMenus"); }
    void FreeSharedObjects() override { trace.push_back("free"); }
    void ReleaseMessageLog() override { trace.push_back("releaseLog"); }
};

ProfileTrip::Upload ScriptedProfile::Pack()
{
    main->trace.push_back("pack");
    return {ProfileMark::Packing(Folder()), main->archive, 0};
}

// Swaps the global UserData, FraObj and IrsObj for its own objects and restores them in the
// destructor; ProfileChanged starts true and is reset afterwards.
struct Logout : ::testing::Test {
    ScriptedMain main;
    bool forced = false, closing = false, uploading = false;
    int status = 0;
    // Built from references to main and the four flags, so main must be declared above seq:
    // members are initialised in declaration order.
    LogoutSequence seq{main, {forced, closing, uploading, status}};
    ScriptedMessageBoxes boxes;
    LogRecorder logs;
    // The fixed time 09:08:07 is what appears as 090807 inside the logout record
    // "0203000000000908070000".
    ScopedClock clock{QDateTime(QDate(2024, 3, 1), QTime(9, 8, 7))};
    TUserData user;
    TFra fra;
    TIrs irs;
    TUserData *oldUser = UserData;
    TFra *oldFra = FraObj;
    TIrs *oldIrs = IrsObj;

    Logout()
    {
        UserData = &user;
        FraObj = &fra;
        IrsObj = &irs;
        user.Password = "secret99";
        user.RememberPassword = true;
        ProfileChanged = true;
        main.seq = &seq;
    }
    ~Logout() override
    {
        UserData = oldUser;
        FraObj = oldFra;
        IrsObj = oldIrs;
        ProfileChanged = false;
    }
    // The upload completes after n turns of the wait with the status.
    void completeAfter(int turns, int status)
    {
        // n counts turns inside the mutable lambda; on the chosen turn the upload must be marked
        // in progress, and its status is set as the upload's result.
        main.onWait = [this, turns, status, n = 0]() mutable {
            if (++n == turns) {
                EXPECT_TRUE(seq.UploadMarker);
                seq.ProfileStatus = status;
            }
        };
    }
    // The steps every finished logout ends with, after the windows close.
    static std::vector<std::string> tail()
    {
        return {
            "menu 系統登入 on", "caption 霽嵐交易中心[嶧川交易系統]  ", "reset", "menus", "panels",
            "rateMenus"};
    }
};

// a is taken by value, so each call returns a new joined list.
std::vector<std::string> cat(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(Logout, AnsweredNoChangesNothingButTheMenuItem)
{
    // Answering No leaves only the logout menu item traced; the password stays, but
    // RememberPassword comes back false.
    boxes.answer(mrNo);
    seq.Logout();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("確定登出系統？"));
    EXPECT_EQ(main.trace, (std::vector<std::string>{"menu 系統登出 on"}));
    EXPECT_EQ(user.Password, "secret99");
    EXPECT_FALSE(user.RememberPassword);
}

// The logout and the program's close ask the child windows about their
// unsaved work before their own question; a window that may not close keeps
// everything as it was.
TEST_F(Logout, TheWindowsAreAskedBeforeTheLogoutAndTheCloseQuestion)
{
    Form mainForm;
    // All four pairs of logout or close with a child that may or may not close; the same seq
    // serves each pass.
    for (bool logout : {true, false}) {
        for (bool mayClose : {false, true}) {
            SCOPED_TRACE(std::string(logout ? "logout" : "close") + (mayClose ? " yes" : " no"));
            // Assigning keeps the same object that seq holds by reference, but resets seq and the
            // other fields, so the pointer is set again.
            main = ScriptedMain();
            main.seq = &seq;
            main.childrenMayClose = mayClose;
            boxes.clear();
            int asksAtTheQuestion = -1;
            // Captures childAsks when the box appears, proving the children were asked before the
            // question.
            boxes.onShow([&](const MessageBoxRequest &) { asksAtTheQuestion = main.childAsks; });
            boxes.answer(mrNo);
            // mrAbort is set beforehand so the close's change to mrCancel is visible.
            mainForm.setModalResult(mrAbort);
            Form::CloseAction closeAction = Form::CloseAction::Hide;
            if (logout)
                seq.Logout();
            else
                seq.FormClose(closeAction, mainForm);
            EXPECT_EQ(main.childAsks, 1);
            EXPECT_TRUE(main.loggedIn);
            if (!mayClose) {
                EXPECT_EQ(boxes.count(), 0);
            } else {
                ASSERT_EQ(boxes.count(), 1);
                EXPECT_EQ(asksAtTheQuestion, 1);
                EXPECT_EQ(boxes.lastText(), QString::fromUtf8(logout ? "確定登出系統？"
                                                                     : "確定離開 嶧川交易系統 ？"));
            }
            if (logout) {
                EXPECT_EQ(main.trace, (std::vector<std::string>{"menu 系統登出 on"}));
                EXPECT_EQ(user.Password, "secret99");
            } else {
                EXPECT_TRUE(main.trace.empty());
                EXPECT_EQ(closeAction, Form::CloseAction::None);
                EXPECT_EQ(mainForm.ModalResult(), mrCancel);
            }
        }
    }
}

// A forced logout asks nobody and logs what the windows held.
TEST_F(Logout, AForcedLogoutLogsTheWorkItDrops)
{
    // A forced logout asks nobody; each unsaved entry is logged at level 1 behind the drop prefix.
    main.unsaved = {
        QString::fromUtf8("交易額度：額度已變更！尚未申報 交易員額度：0001 amy FRA=7.5"),
        QString::fromUtf8("W：x")};
    seq.ForcedLogout = true;
    seq.Logout();
    EXPECT_EQ(main.childAsks, 0);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(
        logs.has(big5("登出放棄 交易額度：額度已變更！尚未申報 交易員額度：0001 amy FRA=7.5"), 1));
    EXPECT_TRUE(logs.has(big5("登出放棄 W：x"), 1));
}

TEST_F(Logout, ConfirmedLogoutRunsTheStepsInOrder)
{
    boxes.answer(mrYes);
    completeAfter(3, 0);
    seq.Logout();
    // Store, pack and upload come before the timers stop; the logout record is sent and flushed
    // for 2000 ms before the disconnect.
    EXPECT_EQ(main.trace, cat({"store", "pack", "upload /up/UserProfile.tar.gz", "stopTimers",
                               "send 0203000000000908070000", "flush 2000", "disconnect",
                               "clearLoggedIn", "closeLoginWindows", "closeChildren"},
                              tail()));
    EXPECT_EQ(seq.ProfileStatus, 0);
    EXPECT_FALSE(seq.UploadMarker);
    EXPECT_FALSE(ProfileChanged);
    EXPECT_TRUE(user.Password.empty());
    EXPECT_TRUE(logs.has(big5("準備上傳使用者設定檔"), 0));
    EXPECT_TRUE(logs.has(big5("完成更新使用者設定檔 UserProfile.tar.gz "), 0));
    EXPECT_TRUE(logs.has(big5("FIX 連線中斷完成"), 0));
    EXPECT_TRUE(logs.has(big5("完成關閉各視窗"), 0));
}

TEST_F(Logout, ForcedLogoutAsksNothingUploadsNothingSendsNoRecord)
{
    // A node and a held broadcast in each store let the test see the forced logout drop both.
    fra.FindOrAddNode("1", "2", "3", "4");
    // Broadcasts that waited for this login's files.
    HeldBroadcasts *held[] = {&fra.QuoteBroadcasts, &irs.QuoteBroadcasts, &irs.PublicBroadcasts};
    for (HeldBroadcasts *h : held) {
        h->FileAsked();
        h->Receive("0533");
    }
    seq.ForcedLogout = true;
    seq.Logout();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(main.trace, cat({"stopTimers", "disconnect", "clearLoggedIn", "closeLoginWindows",
                               "closeChildren"},
                              tail()));
    EXPECT_FALSE(seq.ForcedLogout);
    EXPECT_EQ(fra.FindNode("1", "2", "3", "4"), nullptr);
    // None of them waits for the next login's files.
    for (HeldBroadcasts *h : held) {
        EXPECT_FALSE(h->Holding());
        EXPECT_EQ(h->Kept(), 0u);
    }
    EXPECT_TRUE(user.Password.empty());
}

TEST_F(Logout, NoConnectionNoUpload)
{
    main.connected = false;
    boxes.answer(mrYes);
    seq.Logout();
    // Without a connection nothing is stored, packed or uploaded, but the logout record is still
    // sent.
    EXPECT_EQ(main.trace[0], "stopTimers");
    EXPECT_EQ(main.trace[1], "send 0203000000000908070000");
}

// The folder a login could not fill from korzgw's copy never goes up over
// that copy unseen: his changes stay marked here, and he is told.
TEST_F(Logout, AProfileTheLoginCouldNotDownloadNeverGoesUp)
{
    // First pass: the login could not download and nothing changed here, so nothing goes up and
    // only a log line says so.
    main.notRestored = true;
    ProfileChanged = false;
    boxes.answer(mrYes);
    seq.Logout();
    EXPECT_EQ(main.trace[0], "stopTimers") << "neither packed nor uploaded";
    EXPECT_TRUE(logs.has(big5("未上傳使用者設定檔：登入時無法下載，且本機未變更"), 0));

    // The user's own changes stay marked in the folder, and a box names it.
    main.trace.clear();
    main.connected = main.loggedIn = true;
    ProfileChanged = true;
    boxes.answer(mrYes).answer(mrOk);
    seq.Logout();
    EXPECT_EQ(main.trace[0], "stopTimers") << "neither packed nor uploaded";
    EXPECT_TRUE(ProfileChanged);
    // Boxes are not cleared between passes: one question from the first pass, then the question
    // and the box naming the folder.
    EXPECT_EQ(boxes.count(), 3);
    EXPECT_TRUE(boxes.lastText().contains(QString::fromStdString(main.Profile().Folder())));
}

TEST_F(Logout, StalledUploadTimesOutAndTheProfileStaysChanged)
{
    main.timeOutMs = 1000;
    boxes.answer(mrYes);
    int turns = 0;
    main.onWait = [&] { ++turns; };
    seq.Logout();
    // 20 turns of 50 ms fill the 1000 ms limit, after which the logout goes on with the profile
    // still marked changed.
    EXPECT_EQ(turns, 20); // 1000 ms of 50 ms turns, then it goes on
    EXPECT_TRUE(logs.has(big5("無法更新使用者設定檔 UserProfile.tar.gz "), 1));
    EXPECT_TRUE(ProfileChanged);
    EXPECT_NE(std::find(main.trace.begin(), main.trace.end(), "disconnect"), main.trace.end());

    // A failed transfer is no different.
    ProfileChanged = false;
    main.connected = true;
    main.loggedIn = true;
    boxes.answer(mrYes);
    // Status 3 ends the wait after one turn as a failed transfer.
    completeAfter(1, 3);
    seq.Logout();
    EXPECT_TRUE(ProfileChanged);
    // Each: the failure, and what the dealer is told in a box.
    EXPECT_EQ(logs.count(1), 4);
    EXPECT_EQ(boxes.count(), 4);
}

TEST_F(Logout, AForcedLogoutDuringTheWaitDoesTheRest)
{
    boxes.answer(mrYes);
    // Cleared before the nested call so it fires once; the nested forced logout finishes the work
    // the outer one was waiting to do.
    main.onWait = [&] {
        main.onWait = nullptr;
        seq.ForcedLogout = true; // the channel failed meanwhile
        seq.Logout();
    };
    seq.Logout();
    // The outer logout adds no second disconnect or reset after the nested one, and no record is
    // sent at all.
    EXPECT_EQ(std::count(main.trace.begin(), main.trace.end(), "disconnect"), 1);
    EXPECT_EQ(std::count(main.trace.begin(), main.trace.end(), "reset"), 1);
    for (const std::string &t : main.trace)
        EXPECT_NE(t.substr(0, 5), "send ") << "no logout record after a forced logout";
}

TEST_F(Logout, TerminatingDuringTheWaitStops)
{
    boxes.answer(mrYes);
    // Once the program is terminating, the logout stops right after the upload request.
    main.onWait = [&] { main.terminating = true; };
    seq.Logout();
    EXPECT_EQ(main.trace,
              (std::vector<std::string>{"store", "pack", "upload /up/UserProfile.tar.gz"}));
}

TEST_F(Logout, TheUploadWaitIsOnScreenWhileItLastsWhicheverWayItEnds)
{
    // Five ways the wait ends: success, failure, the time-out, a forced logout, the program
    // terminating.
    const std::function<void(Logout &)> ends[] = {
        [](Logout &t) { t.completeAfter(3, 0); },
        [](Logout &t) { t.completeAfter(2, 3); },
        [](Logout &) {}, // the time-out
        [](Logout &t) {
            t.main.onWait = [&t] {
                t.main.onWait = nullptr;
                t.seq.ForcedLogout = true;
                t.seq.Logout();
            };
        },
        [](Logout &t) { t.main.onWait = [&t] { t.main.terminating = true; }; },
    };
    int n = 0;
    for (const auto &end : ends) {
        main = ScriptedMain();
        main.seq = &seq;
        // 500 ms gives at most 10 turns; each must show the wait with the limit 500, and it must
        // be gone afterwards.
        main.timeOutMs = 500;
        ProfileChanged = true;
        end(*this);
        boxes.answer(mrYes);
        seq.Logout();
        ASSERT_FALSE(main.waitShownAtTurns.empty()) << n;
        for (std::int64_t shown : main.waitShownAtTurns)
            EXPECT_EQ(shown, 500) << n;
        EXPECT_EQ(main.waitShown, -1) << n;
        ++n;
    }
    // No archive, no wait.
    main = ScriptedMain();
    // With no archive path, the wait is neither shown nor turned.
    main.archive.clear();
    boxes.answer(mrYes);
    seq.Logout();
    EXPECT_TRUE(main.waitShownAtTurns.empty());
    EXPECT_EQ(main.waitShown, -1);
}

TEST_F(Logout, CloseWhileLoggedInUploadsAChangedProfileThenLogsOutForced)
{
    Form mainForm;
    completeAfter(2, 0);
    boxes.answer(mrYes);
    Form::CloseAction action = Form::CloseAction::Hide;
    // Closing while logged in uploads the changed profile, then logs out forced: no logout record
    // is sent, and freeing follows.
    seq.FormClose(action, mainForm);
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("確定離開 嶧川交易系統 ？"));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(action, Form::CloseAction::Free);
    EXPECT_EQ(main.trace,
              cat(cat({"store", "pack", "upload /up/UserProfile.tar.gz", "stopTimers", "disconnect",
                       "clearLoggedIn", "closeLoginWindows", "closeChildren"},
                      tail()),
                  {"free", "releaseLog"}));
    EXPECT_TRUE(logs.has("Prepare to stop Fix Timer", 0));
    EXPECT_TRUE(logs.has("Prepare to Close VQRMainForm", 0));
}

// An unchanged profile goes up at the close when what the open windows store
// at closing changed the user folder, unless the login could not fill it.
TEST_F(Logout, CloseUploadsWhatTheWindowsStore)
{
    Form mainForm;
    const struct {
        bool storesChange, notRestored, uploads;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const auto &c : cases) {
        main = ScriptedMain();
        main.seq = &seq;
        main.storesChange = c.storesChange;
        main.notRestored = c.notRestored;
        ProfileChanged = false;
        completeAfter(1, 0);
        boxes.answer(mrYes);
        Form::CloseAction action = Form::CloseAction::Hide;
        seq.FormClose(action, mainForm);
        ASSERT_GE(main.trace.size(), 2u);
        EXPECT_EQ(main.trace[0], "store");
        EXPECT_EQ(main.trace[1], c.uploads ? "pack" : "stopTimers")
            << c.storesChange << c.notRestored;
    }
}

TEST_F(Logout, CloseCasesWithoutUpload)
{
    Form mainForm;
    // Answered No: stays open.
    boxes.answer(mrNo);
    Form::CloseAction action = Form::CloseAction::Hide;
    seq.FormClose(action, mainForm);
    EXPECT_EQ(action, Form::CloseAction::None);
    EXPECT_EQ(mainForm.ModalResult(), mrCancel);
    EXPECT_TRUE(main.trace.empty());

    // Logged in, profile unchanged: no upload, no logout record.
    ProfileChanged = false;
    boxes.answer(mrYes);
    seq.FormClose(action, mainForm);
    EXPECT_EQ(main.trace[0], "store");
    EXPECT_EQ(main.trace[1], "stopTimers");
    EXPECT_EQ(std::count_if(main.trace.begin(), main.trace.end(),
                            [](const std::string &t) { return t.rfind("send", 0) == 0; }),
              0);

    // Before any login: only the freeing.
    main.trace.clear();
    // Before any login only the shared objects are freed and the message log released.
    main.loggedIn = false;
    boxes.answer(mrYes);
    seq.FormClose(action, mainForm);
    EXPECT_EQ(main.trace, (std::vector<std::string>{"free", "releaseLog"}));

    // After the login time-out: no question at all.
    main.trace.clear();
    // Without asking, no box appears, and only the freeing is traced, without the log release.
    seq.ClosingWithoutAsking = true;
    const int shown = boxes.count();
    seq.FormClose(action, mainForm);
    EXPECT_EQ(boxes.count(), shown);
    EXPECT_EQ(main.trace, (std::vector<std::string>{"free"}));
}

TEST(LogoutText, WipeLeavesNothing)
{
    std::string s = "password";
    LogoutSequence::WipeText(s);
    EXPECT_TRUE(s.empty());
    // LogoutRecord places the hhmmss between "020300000000" and "0000", as the fixed clock's
    // 090807 shows above.
    EXPECT_EQ(LogoutSequence::LogoutRecord("235959"), "0203000000002359590000");
}

} // namespace
