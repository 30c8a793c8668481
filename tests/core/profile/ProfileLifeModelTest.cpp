// The dealer's profile over its whole life, checked by random sequences of
// commands (RapidCheck's state model) against the round trip itself and a
// korzgw of this process: windows write settings, the dealer logs in on one of
// two data folders and out, korzgw answers as it may, the program dies
// between any two steps or between a restore's renames, and a rename fails.
// After every command nothing he set is lost, what was set aside he was told
// of, nothing is written outside his folder and the dealer's folder for files,
// and a new dealer has the default profile.
// ctest runs it at a fixed seed and size; scripts/model-tests.sh profile runs
// it long with a random seed (RC_PARAMS).
#include "core/profile/ProfileTrip.h"

#include "LogRecorder.h"
#include "ScriptedMessageBoxes.h"
#include "TarWriter.h"
#include "TestFiles.h"
#include "core/objects/TplixAP.h"
#include "core/profile/ProfileRestore.h"
#include "platform/AppFolders.h"
#include "platform/ArchiveFiles.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <rapidcheck.h>
#include <rapidcheck/state.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace korz;
using korztest::readFileBytes;
using korztest::tarOf;
using korztest::writeFileBytes;

namespace
{

const char *const User = "dealer1";

// The members of a tar in memory; none when it cannot be read whole.
std::vector<std::pair<std::string, std::string>> membersOf(const std::string &bytes)
{
    std::vector<std::pair<std::string, std::string>> members;
    archive *a = archive_read_new();
    archive_read_support_format_all(a);
    archive_read_support_filter_all(a);
    archive_entry *e = nullptr;
    if (archive_read_open_memory(a, bytes.data(), bytes.size()) == ARCHIVE_OK)
        while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
            std::string data(size_t(archive_entry_size(e)), '\0');
            archive_read_data(a, data.data(), data.size());
            members.emplace_back(archive_entry_pathname(e), data);
        }
    archive_read_free(a);
    return members;
}

// The settings (keys of [Model]) in a profile's VQRSETUP.ini bytes.
std::set<int> settingsIn(const std::string &setupBytes, const std::string &scratch)
{
    writeFileBytes(scratch, setupBytes);
    std::set<int> out;
    for (const std::string &k : IniFile(scratch).keys("Model"))
        out.insert(std::atoi(k.c_str() + 1));
    ::unlink(scratch.c_str());
    return out;
}

// How korzgw answers the profile's download. A cut or damaged copy is its
// stored copy damaged: sent so until an upload replaces it.
enum class Down { Copy, Refused4, Refused5, Nothing, Cut, DamagedAt, Empty, OneFolderDown };
// How korzgw answers an upload, or the program dies while it waits.
enum class Up { Stored, Refused4, Refused5, Nothing, StoredThenDied, DiedBefore };
// What happens to the renames of a login's restore: the nth fails, or the
// program dies before it; the file system may refuse the exchange of two
// folders (then the restore takes two renames).
struct Renames {
    enum Kind { None, Fails, Dies };
    Renames() = default;
    Renames(Kind k, int n, bool noSwap) : kind(k), nth(n), noExchange(noSwap) {}
    Kind kind = None;
    int nth = 1;
    bool noExchange = false;
};

std::ostream &operator<<(std::ostream &os, Down d)
{
    const char *names[] = {"copy", "0004",    "0005",  "nothing",
                           "cut",  "damaged", "empty", "one folder down"};
    return os << names[int(d)];
}
std::ostream &operator<<(std::ostream &os, Up u)
{
    const char *names[] = {"0000", "0004", "0005", "nothing", "stored, then died", "died before"};
    return os << names[int(u)];
}

// One data folder of the dealer with the client's folders in it.
struct Place {
    std::string root;
    AppFolders folders;
    std::unique_ptr<TplixAP> ap;
    ProfilePlaces places() const
    {
        return {ap->UserDir, ap->GetDownLoadDir() + "UserProfile.tar.gz", ap->GetSystemDataDir(),
                ap->GetExportsDir()};
    }
};

// The system: two data folders, the round trip of the program running on
// one of them, korzgw's stored copy, and the record of what the dealer set,
// what korzgw confirmed and what he was told.
struct Life {
    QTemporaryDir dir;
    std::string scratch;
    Place place[2];
    std::optional<std::string> korzgw; // the stored copy
    std::string defaultProfile;
    int running = -1;
    std::unique_ptr<ProfileTrip> trip;
    ScriptedMessageBoxes boxes;
    korztest::LogRecorder log;
    std::unique_ptr<ScopedClock> clock;
    // Every setting made: the place it was made in.
    std::map<int, int> made;
    std::set<int> confirmed;
    // Settings of a stored copy korzgw damaged.
    std::set<int> lostByKorzgw;
    int next = 0;
    // Box texts and log lines of the program so far (those of a program
    // that died included).
    std::vector<std::string> told, logged;
    // What a program that died left in the dealer's folder for files and
    // beside his folder before it could tell of it.
    std::set<std::string> leftByDeath;
    std::set<std::string> baseline;

    Life()
    {
        const std::string root = dir.path().toStdString() + "/";
        scratch = root + "scratch";
        QDir().mkpath(QString::fromStdString(scratch));
        clock = std::make_unique<ScopedClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 30, 0)));
        defaultProfile = tarOf({{"VQRSETUP.ini", "[Default]\r\nMarker=1\r\n"},
                                {"Default.ini", "[Default]\r\nWindows=2\r\n"}});
        for (int p = 0; p < 2; ++p) {
            Place &pl = place[p];
            pl.root = root + (p ? "B/" : "A/");
            QDir().mkpath(QString::fromStdString(pl.root + "bin"));
            pl.folders.setProgramPath(pl.root + "bin/KORZClient");
            pl.ap = std::make_unique<TplixAP>(pl.folders);
            pl.ap->UserDir = pl.ap->GetUsersDir() + User + "/";
            writeFileBytes(pl.ap->GetSystemDataDir() + "Group.ini", "[COMMON]\r\nFraBpRange=3\r\n");
            writeFileBytes(pl.ap->GetSystemDataDir() + "UserProfile.tar.gz", defaultProfile);
        }
        plixAP = nullptr;
        ProfileChanged = false;
        baseline = tree();
    }
    ~Life()
    {
        plixAP = nullptr;
        ProfileChanged = false;
        ProfileRestore::SetRenameCall(nullptr);
    }

    std::string folder(int p) const { return place[p].ap->UserDir; }

    // Every path under the two data folders.
    std::set<std::string> tree() const
    {
        std::set<std::string> all;
        for (const Place &pl : place) {
            QDirIterator it(QString::fromStdString(pl.root),
                            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                all.insert(it.next().toStdString());
        }
        return all;
    }

    void start(int p)
    {
        running = p;
        plixAP = place[p].ap.get();
        ProfileChanged = false;
        trip = std::make_unique<ProfileTrip>();
    }
    // The program ends without a logout: nothing of it in memory.
    void died()
    {
        running = -1;
        trip.reset();
        plixAP = nullptr;
        ProfileChanged = false;
        const std::set<std::string> now = tree();
        for (const std::string &p : now)
            if (!baseline.count(p) &&
                (p.find("/Exports/") != std::string::npos ||
                 p.find("/Users/" + std::string(User) + ".") != std::string::npos))
                leftByDeath.insert(p);
    }

    void write()
    {
        const int n = next++;
        // A write that did not reach the file set nothing (a folder a restore
        // cut short left only beside it is not made again).
        if (IniFile(folder(running) + "VQRSETUP.ini")
                .writeString("Model", "S" + std::to_string(n), "1"))
            made[n] = running;
    }

    // What korzgw sends for the download: the status, its bytes at Archive.
    int answerDownload(Down d, int nth, const std::string &archive)
    {
        if (d == Down::Refused4)
            return 124;
        if (d == Down::Refused5)
            return 125;
        if (d == Down::Nothing)
            return 1014;
        if (!korzgw)
            return ProfileTrip::NoProfileStatus;
        std::string bytes = *korzgw;
        auto members = membersOf(bytes);
        switch (d) {
        case Down::Cut:
            // Inside its first members (the end of a tar is padding).
            bytes = bytes.substr(0, 600);
            break;
        case Down::DamagedAt:
            members.insert(members.begin() + std::min<size_t>(size_t(nth), members.size()),
                           {"../../Escaped.ini", "[x]\r\n"});
            bytes = tarOf(members);
            break;
        case Down::Empty:
            bytes = tarOf({});
            break;
        case Down::OneFolderDown:
            for (auto &m : members)
                m.first = "profile/" + m.first;
            bytes = tarOf(members);
            break;
        default:
            break;
        }
        if (bytes != *korzgw) {
            // korzgw's stored copy is damaged (it sends it so from now on):
            // what it alone held is korzgw's loss, which no client can undo.
            for (int s : settingsOfKorzgw())
                lostByKorzgw.insert(s);
            korzgw = bytes;
        }
        writeFileBytes(archive, bytes);
        return 0;
    }

    // The login's part of the round trip, as the login runs it.
    void logIn(Down d, int nth)
    {
        const ProfilePlaces places = place[running].places();
        trip->LoggingIn(places);
        ::unlink(places.Archive.c_str());
        const int status = answerDownload(d, nth, places.Archive);
        // The default profile's upload korzgw takes.
        if (trip->Downloaded(places, status))
            korzgw = readFileBytes(places.Archive);
    }

    // Settings in a folder, in korzgw's copy, in the copies named in a box.
    // The settings of a user folder; of the copy a restore cut short left
    // beside it when it is gone (the next login puts that back first).
    std::set<int> settingsOfUser(int p) const
    {
        const std::string f = folder(p);
        if (QFileInfo::exists(QString::fromStdString(f)))
            return settingsOfFolder(f);
        const QDir users(QString::fromStdString(place[p].ap->GetUsersDir()));
        for (const QString &old : users.entryList({QString(User) + ".old-*"}, QDir::Dirs))
            return settingsOfFolder(place[p].ap->GetUsersDir() + old.toStdString() + "/");
        return {};
    }
    std::set<int> settingsOfFolder(const std::string &f) const
    {
        return QFileInfo::exists(QString::fromStdString(f + "VQRSETUP.ini"))
                   ? settingsIn(readFileBytes(f + "VQRSETUP.ini"), scratch + "/s.ini")
                   : std::set<int>();
    }
    std::set<int> settingsOfKorzgw() const
    {
        if (!korzgw)
            return {};
        for (const auto &m : membersOf(*korzgw))
            if (m.first == "VQRSETUP.ini")
                return settingsIn(m.second, scratch + "/s.ini");
        return {};
    }
    // The paths a box named (and the log with it).
    std::set<std::string> toldPaths() const
    {
        std::set<std::string> paths;
        const std::string root = dir.path().toStdString() + "/";
        for (const std::string &text : told)
            for (size_t at = text.find(root); at != std::string::npos;
                 at = text.find(root, at + 1)) {
                size_t end = at;
                while (end < text.size() &&
                       (std::isalnum((unsigned char)text[end]) || std::strchr("/._-", text[end])))
                    ++end;
                std::string path = text.substr(at, end - at);
                if (path.back() != '/')
                    path += '/';
                bool inLog = false;
                for (const std::string &l : logged)
                    inLog = inLog || l.find(path.substr(0, path.size() - 1)) != std::string::npos;
                if (inLog)
                    paths.insert(path);
            }
        return paths;
    }
    bool toldOf(const std::string &path) const
    {
        const std::string p = path.back() == '/' ? path : path + "/";
        for (const std::string &t : toldPaths())
            if (p.compare(0, t.size(), t) == 0)
                return true;
        return false;
    }
    void takeTold()
    {
        for (const auto &b : boxes.shown())
            told.push_back(b.request.text.toStdString());
        boxes.clear();
        for (const auto &l : log.lines)
            logged.push_back(l.first);
        log.lines.clear();
    }
};

// The command's check: after it, nothing the dealer set is lost, nothing
// is written where it must not be, and what was set aside he was told of.
void holds(Life &life)
{
    life.takeTold();
    std::set<int> anywhere = life.settingsOfKorzgw();
    for (int p = 0; p < 2; ++p)
        for (int s : life.settingsOfUser(p))
            anywhere.insert(s);
    std::set<int> aside;
    for (const std::string &t : life.toldPaths())
        if (t != life.folder(0) && t != life.folder(1))
            for (int s : life.settingsOfFolder(t))
                aside.insert(s);
    for (const auto &[s, p] : life.made) {
        if (life.lostByKorzgw.count(s))
            continue;
        if (life.confirmed.count(s) && anywhere.count(s) + aside.count(s) == 0)
            RC_FAIL("a setting korzgw confirmed is lost: S" + std::to_string(s));
        if (!life.confirmed.count(s) &&
            life.settingsOfUser(p).count(s) + aside.count(s) + life.settingsOfKorzgw().count(s) ==
                0)
            RC_FAIL("a setting not confirmed is neither in its folder nor set aside: S" +
                    std::to_string(s));
    }
    const std::string users = "/Users/" + std::string(User);
    for (const std::string &path : life.tree()) {
        if (life.baseline.count(path) || life.leftByDeath.count(path))
            continue;
        const bool inFolder = path.find(users + "/") != std::string::npos ||
                              path.compare(path.size() - users.size(), users.size(), users) == 0;
        const bool mark =
            path.size() > 8 && (path.find("/UpLoad/dealer1.changed") != std::string::npos ||
                                path.find("/UpLoad/dealer1.synced") != std::string::npos);
        const bool archive = path.find("/DownLoad/UserProfile.tar.gz") != std::string::npos ||
                             path.find("/UpLoad/UserProfile.tar.gz") != std::string::npos;
        const auto endsWith = [&path](const std::string &tail) {
            return path.size() >= tail.size() &&
                   path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
        };
        if (endsWith("/Exports") || endsWith("/Exports/" + std::string(User)))
            continue; // the dealer's folder for files itself
        const bool exported = path.find("/Exports/") != std::string::npos;
        const bool beside = path.find(users + ".UserProfile-host-") != std::string::npos;
        if (!(inFolder || mark || archive || exported || beside))
            RC_FAIL("written outside the user folder and Exports: " + path);
        // A copy set aside was named in a box and in the log.
        if ((exported || beside) && !life.toldOf(path))
            RC_FAIL("set aside, never told: " + path);
    }
}

// The model: the folder the program runs on (-1: none) and whether its
// dealer is logged in; what the files must hold is Life's record.
struct Model {
    int running = -1;
    bool loggedIn = false;
};
using Cmd = rc::state::Command<Model, Life>;

struct StartOn : Cmd {
    int p = *rc::gen::inRange(0, 2);
    void checkPreconditions(const Model &m) const override { RC_PRE(m.running != p); }
    void apply(Model &m) const override { m = Model{p, false}; }
    void run(const Model &, Life &life) const override
    {
        if (life.running >= 0)
            life.died();
        life.start(p);
        holds(life);
    }
    void show(std::ostream &os) const override { os << "start on " << (p ? "B" : "A"); }
};

// A login on the running program, the download answered as drawn, its
// renames as drawn. A program that dies in it runs in a child process, so
// that nothing of it runs on.
struct LogIn : Cmd {
    Down down = *rc::gen::element(Down::Copy, Down::Copy, Down::Copy, Down::Refused4,
                                  Down::Refused5, Down::Nothing, Down::Cut, Down::DamagedAt,
                                  Down::Empty, Down::OneFolderDown);
    int nth = *rc::gen::inRange(0, 3);
    Renames renames = *rc::gen::oneOf(
        rc::gen::just(Renames{}),
        rc::gen::construct<Renames>(rc::gen::element(Renames::Fails, Renames::Dies),
                                    rc::gen::inRange(1, 4), rc::gen::arbitrary<bool>()));
    void checkPreconditions(const Model &m) const override
    {
        RC_PRE(m.running >= 0 && !m.loggedIn);
    }
    void apply(Model &m) const override
    {
        m.loggedIn = true;
        if (renames.kind == Renames::Dies)
            m = Model{};
    }
    void run(const Model &, Life &life) const override
    {
        int count = 0;
        const Renames r = renames;
        const std::string said = life.scratch + "/said";
        ProfileRestore::SetRenameCall(
            [&count, r, said](const std::string &from, const std::string &to, unsigned flags) {
                if (flags && r.noExchange) {
                    errno = EINVAL;
                    return -1;
                }
                if (++count == r.nth && r.kind == Renames::Fails) {
                    errno = EIO;
                    return -1;
                }
                if (count == r.nth && r.kind == Renames::Dies)
                    ::_exit(0);
                return flags ? ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags)
                             : ::rename(from.c_str(), to.c_str());
            });
        const bool korzgwHeldNone = !life.korzgw;
        if (r.kind == Renames::Dies) {
            // What the child tells before it dies comes back through a file.
            ::unlink(said.c_str());
            const pid_t child = ::fork();
            if (child == 0) {
                std::string text;
                life.boxes.onShow([&](const MessageBoxRequest &b) {
                    text += "B" + b.text.toStdString() + '\n';
                    writeFileBytes(said, text);
                });
                const auto sink = setLogSink([&](const std::string &t, int) {
                    text += "L" + t + '\n';
                    writeFileBytes(said, text);
                });
                life.logIn(down, nth);
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            for (const QString &line :
                 QString::fromStdString(QFileInfo::exists(QString::fromStdString(said))
                                            ? readFileBytes(said)
                                            : std::string())
                     .split('\n', Qt::SkipEmptyParts))
                (line.startsWith('B') ? life.told : life.logged)
                    .push_back(line.mid(1).toStdString());
            // korzgw took the default profile's upload only if the child
            // got that far; the child's korzgw is gone with it.
            life.died();
            ProfileRestore::SetRenameCall(nullptr);
            holds(life);
            return;
        }
        const size_t boxesBefore = life.boxes.count();
        life.logIn(down, nth);
        ProfileRestore::SetRenameCall(nullptr);
        const std::string f = life.folder(life.running);
        const bool unreadable = down == Down::Cut || down == Down::DamagedAt ||
                                down == Down::Empty || down == Down::OneFolderDown;
        bool namedFolder = false;
        for (size_t i = boxesBefore; i < size_t(life.boxes.count()); ++i)
            namedFolder = namedFolder ||
                          life.boxes.shown()[i].request.text.contains(QString::fromStdString(f));
        // A copy of korzgw that could not be restored, which the next
        // logout sends the folder over, is told.
        if (!korzgwHeldNone && unreadable)
            RC_ASSERT(namedFolder);
        // A new dealer has the default profile, here and at korzgw.
        if (korzgwHeldNone && (down == Down::Copy || unreadable) && r.kind == Renames::None) {
            RC_ASSERT(IniFile(f + "VQRSETUP.ini").value("Default", "Marker") ==
                      std::optional<std::string>("1"));
            // korzgw holds it, or the folder goes up at the logout.
            RC_ASSERT(life.korzgw.has_value() || QFileInfo::exists(QString::fromStdString(
                                                     plixAP->GetUpLoadDir() + User + ".changed")));
        }
        holds(life);
    }
    void show(std::ostream &os) const override
    {
        os << "log in: korzgw answers " << down;
        if (down == Down::DamagedAt)
            os << " at member " << nth + 1;
        if (renames.kind != Renames::None)
            os << ", rename " << renames.nth
               << (renames.kind == Renames::Fails ? " fails" : ": the program dies");
        if (renames.noExchange)
            os << " (no exchange)";
    }
};

// A window writes a setting into the folder (through the ini writer, which
// marks it), while he is logged in.
struct WriteSetting : Cmd {
    void checkPreconditions(const Model &m) const override { RC_PRE(m.loggedIn); }
    void run(const Model &, Life &life) const override
    {
        life.write();
        holds(life);
    }
    void show(std::ostream &os) const override { os << "a window writes a setting"; }
};

struct LogOut : Cmd {
    Up up = *rc::gen::element(Up::Stored, Up::Stored, Up::Refused4, Up::Refused5, Up::Nothing,
                              Up::StoredThenDied, Up::DiedBefore);
    void checkPreconditions(const Model &m) const override { RC_PRE(m.loggedIn); }
    void apply(Model &m) const override
    {
        m.loggedIn = false;
        if (up == Up::StoredThenDied || up == Up::DiedBefore)
            m = Model{};
    }
    void run(const Model &, Life &life) const override
    {
        const std::string f = life.folder(life.running);
        if (ProfileTrip::UploadAtLogout(f, life.trip->NotRestored())) {
            const ProfileMark::Packed packed = ProfileMark::Packing(f);
            const std::string archive = plixAP->GetUpLoadDir() + "UserProfile.tar.gz";
            const bool packedWhole = ProfileTrip::Pack(f, archive);
            const bool stored = packedWhole && (up == Up::Stored || up == Up::StoredThenDied);
            if (stored) {
                life.korzgw = readFileBytes(archive);
                for (int s : life.settingsOfKorzgw())
                    life.confirmed.insert(s);
            }
            if (up == Up::StoredThenDied || up == Up::DiedBefore) {
                life.died();
                holds(life);
                return;
            }
            const size_t boxesBefore = life.boxes.count();
            ProfileTrip::UploadEnded(packed, packedWhole && up != Up::Nothing,
                                     up == Up::Stored     ? 0
                                     : up == Up::Refused4 ? 44
                                                          : 45);
            if (!stored) {
                // Refused or unanswered: he is told, with his folder.
                RC_ASSERT(size_t(life.boxes.count()) > boxesBefore);
                RC_ASSERT(life.boxes.lastText().contains(QString::fromStdString(f)));
            }
        }
        // The logout's end: the next login is another program's turn.
        life.trip = std::make_unique<ProfileTrip>();
        holds(life);
    }
    void show(std::ostream &os) const override { os << "log out: korzgw answers " << up; }
};

// The program dies between two steps.
struct Dies : Cmd {
    void checkPreconditions(const Model &m) const override { RC_PRE(m.running >= 0); }
    void apply(Model &m) const override { m = Model{}; }
    void run(const Model &, Life &life) const override
    {
        life.died();
        holds(life);
    }
    void show(std::ostream &os) const override { os << "the program dies"; }
};

// The commands the dealer can give in the model's state, as the program's
// own menus allow them.
rc::Gen<std::shared_ptr<const Cmd>> next(const Model &m)
{
    using rc::state::gen::execOneOfWithArgs;
    if (m.running < 0)
        return execOneOfWithArgs<StartOn>()(m);
    if (!m.loggedIn)
        return execOneOfWithArgs<StartOn, LogIn, LogIn, Dies>()(m);
    return execOneOfWithArgs<WriteSetting, WriteSetting, WriteSetting, LogOut, LogOut, Dies,
                             StartOn>()(m);
}

} // namespace

TEST(ProfileLife, NothingTheDealerSetIsLostAndWhatWasSetAsideHeWasToldOf)
{
    rc::detail::TestMetadata metadata;
    metadata.id = "ProfileLife/NothingTheDealerSetIsLost";
    metadata.description = metadata.id;
    rc::detail::TestParams params = rc::detail::configuration().testParams;
    if (!std::getenv("RC_PARAMS")) {
        params.seed = 1;
        params.maxSuccess = 40;
        params.maxSize = 40;
    }
    const auto result = rc::detail::checkTestable(
        [] {
            Life life;
            rc::state::check(Model{}, life, &next);
        },
        metadata, params);
    if (!result.template is<rc::detail::SuccessResult>()) {
        std::ostringstream ss;
        rc::detail::printResultMessage(result, ss);
        FAIL() << ss.str();
    }
}
