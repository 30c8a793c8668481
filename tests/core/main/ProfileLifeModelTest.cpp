// The dealer's profile over its whole life, a model that predicts (RapidCheck's
// state model): the real main window on two data folders A and B of one dealer
// ID, logging in (LoginSetup), out (LogoutSequence through the main window's
// logout host) and closing without a logout, with korzgw's side alone played
// at the library's boundary (its message and file channels). The model keeps
// where every setting lives (each folder's files, korzgw's stored copy, every
// copy set aside), the marks, which person each folder agreed with, and from
// them predicts for every command which copy a folder holds after it, what is
// set aside and where, what korzgw stores and what the dealer is told in a
// box; after every command the real folders, marks, korzgw's copy and boxes
// are compared with it. It draws writes of Group.ini and window groups, the
// download's and uploads' answers (the default profile's refused among them),
// failing writes of the folder, the marks and the archive (the write place's
// fault points), a rename of a restore that fails or the program dying there,
// the program dying while korzgw keeps an upload or before, the close without
// a logout, korzgw's copy damaged, a clock that moves, and another person
// given the same ID (korzgw holds none for him). Every write's path is held to
// its row of the client's write list.
// ctest runs it at a fixed seed and size; scripts/model-tests.sh profile runs
// it long with a random seed (RC_PARAMS). The sequences a run found are rows.
#include "KorzgwChannels.h"
#include "LogRecorder.h"
#include "ProgramFolder.h"
#include "ScriptedMessageBoxes.h"
#include "TarWriter.h"
#include "TestFiles.h"
#include "Watchdog.h"
#include "core/login/TfrmLogin.h"
#include "core/main/ChildWindowTable.h"
#include "core/main/MainWindowLogoutHost.h"
#include "core/main/TfrmMain.h"
#include "core/objects/TplixAP.h"
#include "core/profile/ProfileMark.h"
#include "core/profile/ProfileRestore.h"
#include "core/session/TFIXMSG.h"
#include "core/text/IniHelpers.h"
#include "core/windows/TVQRDiaBox.h"
#include "core/windows/VQRIniModel.h"
#include "platform/ArchiveFiles.h"
#include "platform/Big5Text.h"
#include "platform/ClientFileWrites.h"
#include "platform/Clock.h"
#include "../core/main/MainWinTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#define FIU_ENABLE 1
#include <fiu-control.h>
#include <fiu.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <rapidcheck.h>
#include <rapidcheck/state.h>
#include <regex>
#include <set>
#include <zlib.h>

using namespace korz;
using korztest::KorzgwChannels;
using korztest::readFileBytes;
using korztest::tarOf;
using korztest::writeFileBytes;

namespace
{

const char *const User = "dealer1";

// ---------------------------------------------------------------------------
// The model's words.

// What a profile file holds as the model names it: an ini file's
// "section.key=value"s, a window group's index entry by its key alone (its
// value holds the time and place of saving), a group file by the captions of
// its windows.
using Holds = std::set<std::string>;
// A file: what it holds, and which write made it (a copy keeps it; the client
// compares contents by their bytes, which the writes make different).
struct File {
    int made = 0;
    Holds holds;
    bool operator==(const File &o) const { return made == o.made && holds == o.holds; }
};
using Files = std::map<std::string, File>;
// A content as the client's digest tells it: names and bytes.
using Content = std::map<std::string, int>;

Content contentOf(const Files &files)
{
    Content c;
    for (const auto &[name, f] : files)
        c[name] = f.made;
    return c;
}

// The default profile and Group.ini, as the base data brings them.
const Files &defaultProfile()
{
    static const Files files{{"VQRSETUP.ini", {-1, {"Default.Marker=1"}}},
                             {"Default.ini", {-2, {"Default.Windows=2"}}}};
    return files;
}
const File &defaultGroup()
{
    static const File file{-3, {"COMMON.FraBpRange=3"}};
    return file;
}

// The record of agreement (UpLoad/dealer1.synced): the folder's content and
// korzgw's when they last agreed (none: korzgw holds no copy of it), and the
// person it agreed for.
struct Record {
    Content folder;
    std::optional<Content> host;
    int person = 0;
};

// A box the dealer is told: its words and the path it names.
struct Told {
    std::string words, path;
};

// One data folder.
struct Place {
    std::optional<Files> user;            // Users/dealer1/
    std::optional<Files> old;             // Users/dealer1.old-*: a swap cut between its renames
    std::optional<Files> staged;          // Users/dealer1.restore-*: a restore's copy left
    std::map<std::string, Files> beside;  // Users/dealer1.UserProfile-host-*
    std::map<std::string, Files> exports; // Exports/dealer1/UserProfile-*
    bool marked = false;                  // UpLoad/dealer1.changed
    std::optional<Record> record;         // UpLoad/dealer1.synced
};

// The program running on a place, and what it holds in memory of the login.
struct Session {
    int place = -1;
    bool loggedIn = false;
    bool changed = false; // ProfileChanged
    bool notRestored = false;
    bool stranded = false;
    // The default profile's content restored, until korzgw stores its upload.
    std::optional<Content> defaultRestored;
};

struct Korzgw {
    std::optional<Files> stored;
    bool damaged = false; // its stored copy cannot be restored (sent so until replaced)
    int person = 1;       // the person the ID names now
};

struct Model {
    Place place[2];
    Korzgw korzgw;
    Session run;
    int seconds = 0; // since 2026-03-02 09:30:00
    int next = 1;    // the next write's number
    std::vector<Told> told;
};

// What can fail during a command: the writes of a kind, or a restore's renames.
enum class Fault { None, Folder, Marks, Archive };
struct Renames {
    enum Kind { None, Fails, Dies };
    Kind kind = None;
    int nth = 1;
    bool noExchange = false;
};

std::ostream &operator<<(std::ostream &os, KorzgwChannels::Download d)
{
    const char *names[] = {"its copy", "0004", "0005", "a broken channel"};
    return os << names[int(d)];
}
std::ostream &operator<<(std::ostream &os, KorzgwChannels::Upload u)
{
    const char *names[] = {"stored", "0004", "nothing", "stored, then the program dies",
                           "nothing: the program dies"};
    return os << names[int(u)];
}
std::ostream &operator<<(std::ostream &os, Fault f)
{
    const char *names[] = {"", ", the folder's writes fail", ", the marks' writes fail",
                           ", the archive's writes fail"};
    return os << names[int(f)];
}

QDateTime clockAt(int seconds)
{
    return QDateTime(QDate(2026, 3, 2), QTime(9, 30, 0)).addSecs(seconds);
}

// ---------------------------------------------------------------------------
// The prediction: the client's rules on the model's words.

// The program dies where the drawn rename comes: what was done stays.
struct Died {
};

// Where the copies set aside go, in the data folder.
const std::string kExports = std::string("Exports/") + User + "/";

class Predict
{
  public:
    Predict(Model &m, Renames r = {}, Fault f = Fault::None)
        : m_(m), p_(m.place[m.run.place]), s_(m.run), renames_(r), fault_(f)
    {
        m_.told.clear();
    }

    // ---- the marks
    void mark()
    {
        s_.changed = true;
        if (!p_.marked && fault_ != Fault::Marks)
            p_.marked = true;
    }
    void writeRecord(const Content &folder, const std::optional<Content> &host)
    {
        if (fault_ != Fault::Marks && !folder.empty())
            p_.record = Record{folder, host, m_.korzgw.person};
    }
    void restored(const std::optional<Content> &host)
    {
        writeRecord(contentOf(*p_.user), host);
        s_.changed = false;
        p_.marked = false;
    }

    // ---- the renames of a restore
    enum class Rename { Done, Failed, Refused };
    Rename rename(bool exchange = false)
    {
        if (exchange && renames_.noExchange)
            return Rename::Refused;
        if (++count_ == renames_.nth && renames_.kind == Renames::Fails)
            return Rename::Failed;
        if (count_ == renames_.nth && renames_.kind == Renames::Dies)
            throw Died();
        return Rename::Done;
    }
    // A new name "<prefix>-<date>-<time>" ("-2"... when taken) among these.
    std::string newName(const std::string &prefix, const std::map<std::string, Files> &taken)
    {
        const std::string base = prefix + "-" + clockAt(m_.seconds).toString("yyyyMMdd-HHmmss").toStdString();
        for (int n = 1;; ++n) {
            const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
            if (!taken.count(name))
                return name;
        }
    }
    void stage(const Files &copy) { p_.staged = copy; }
    // The staged copy takes the folder's place; the folder's own files stay
    // in it unless it goes whole.
    bool swapIn(bool whole)
    {
        if (!whole)
            for (const auto &[name, f] : *p_.user)
                if (!p_.staged->count(name))
                    (*p_.staged)[name] = f;
        switch (rename(true)) {
        case Rename::Done:
            std::swap(p_.user, p_.staged);
            return true;
        case Rename::Failed:
            return false;
        case Rename::Refused:
            break;
        }
        // The old copy's name is made (an empty folder) before the folder
        // takes it.
        p_.old = Files();
        if (rename() != Rename::Done) {
            p_.old.reset();
            return false;
        }
        p_.old = std::exchange(p_.user, std::nullopt);
        if (rename() != Rename::Done) {
            if (rename() == Rename::Done)
                p_.user = std::exchange(p_.old, std::nullopt);
            return false;
        }
        p_.user = std::exchange(p_.staged, std::exchange(p_.old, std::nullopt));
        return true;
    }
    // The end of a restore: what is left of its staged copy goes.
    void done() { p_.staged.reset(); }
    // The staged copy set aside: in Exports, else beside the folder, else
    // where it was; the place told.
    std::string setStagedAside()
    {
        const std::string name = newName("UserProfile-host", p_.exports);
        if (rename() == Rename::Done) {
            p_.exports[name] = *std::exchange(p_.staged, std::nullopt);
            return kExports + name;
        }
        const std::string beside = newName("dealer1.UserProfile-host", p_.beside);
        if (rename() == Rename::Done) {
            p_.beside[beside] = *std::exchange(p_.staged, std::nullopt);
            return "Users/" + beside;
        }
        // Kept where it is, never removed by a restore but the next one's.
        stagedKept_ = true;
        return "Users/dealer1.restore-";
    }
    std::string setFolderAside()
    {
        const std::string name = newName("UserProfile-local", p_.exports);
        p_.exports[name] = *p_.user;
        return kExports + name;
    }
    // The folder set aside whole and the staged copy in its place, whole.
    std::string swapInSettingFolderAside()
    {
        const std::string aside = setFolderAside();
        if (swapIn(true))
            return aside;
        p_.exports.erase(aside.substr(kExports.size()));
        return {};
    }
    void groupIniWhenMissing()
    {
        if (p_.user && !p_.user->count("Group.ini"))
            (*p_.user)["Group.ini"] = defaultGroup();
    }
    void tell(const char *words, const std::string &path) { m_.told.push_back({words, path}); }

    // ---- the login
    // The login of the program running on the place; the default profile's
    // upload answered with DefaultUpload.
    void logIn(KorzgwChannels::Download download, KorzgwChannels::Upload defaultUpload)
    {
        s_.loggedIn = true;
        s_.notRestored = s_.stranded = false;
        s_.defaultRestored.reset();
        if (!p_.user && p_.old) {
            // A swap cut between its renames left the folder only beside.
            if (rename() == Rename::Done) {
                p_.user = std::exchange(p_.old, std::nullopt);
            } else {
                s_.notRestored = s_.stranded = true;
                tell("無法放回", "Users/dealer1.old-");
                return;
            }
        }
        if (p_.user) {
            p_.staged.reset();
            p_.old.reset();
        }
        // The marks as the login finds them.
        const Content content = p_.user ? contentOf(*p_.user) : Content();
        const std::optional<Record> &r = p_.record;
        const bool keep = !content.empty() &&
                          (p_.marked ? !r || content != r->folder || !r->host
                                     : r && content != r->folder);
        s_.changed = keep;
        if (!keep)
            p_.marked = false;
        if (!p_.user)
            p_.user = Files();
        groupIniWhenMissing();

        if (download != KorzgwChannels::Download::Send) {
            s_.notRestored = true;
            return;
        }
        if (!m_.korzgw.stored)
            return noneStored(keep, !content.empty(), defaultUpload);
        if (keep)
            return reconcile();
        restore(r.has_value());
    }
    void noneStored(bool keep, bool holdsFiles, KorzgwChannels::Upload defaultUpload)
    {
        const std::optional<Record> &r = p_.record;
        if (r && !r->host && holdsFiles) {
            // It agreed only with a copy korzgw never stored: it goes up.
            writeRecord(contentOf(*p_.user), std::nullopt);
            mark();
            return;
        }
        // Another person under the ID, or korzgw lost what the folder agreed
        // with, or a new dealer: the default profile becomes his.
        const bool agreed = r.has_value(), aside = (agreed && holdsFiles) || keep;
        stage(defaultProfile());
        std::string at;
        if (aside ? (at = swapInSettingFolderAside()).empty() : !swapIn(false)) {
            done();
            s_.notRestored = true;
            tell("無法採用預設的使用者設定檔", "Users/dealer1");
            return;
        }
        done();
        groupIniWhenMissing();
        restored(std::nullopt);
        s_.defaultRestored = contentOf(*p_.user);
        if (aside)
            tell(agreed ? "原有的使用者設定檔另存於" : "新使用者", at);
        if (defaultUpload == KorzgwChannels::Upload::Store) {
            m_.korzgw.stored = defaultProfile();
            m_.korzgw.damaged = false;
            writeRecord(*s_.defaultRestored, contentOf(defaultProfile()));
        } else {
            mark();
        }
        s_.defaultRestored.reset();
    }
    void reconcile()
    {
        if (m_.korzgw.damaged) {
            tell("下次登出時它將取代主機的設定檔", "Users/dealer1");
            return;
        }
        const Files &host = *m_.korzgw.stored;
        stage(host);
        const std::optional<Record> &r = p_.record;
        if (contentOf(host) == contentOf(*p_.user)) {
            done();
            restored(contentOf(host));
            return;
        }
        if (r && r->host && contentOf(host) == *r->host) {
            done();
            return;
        }
        if (r) {
            const std::string aside = swapInSettingFolderAside();
            if (!aside.empty()) {
                done();
                groupIniWhenMissing();
                restored(contentOf(host));
                tell("本機與主機的使用者設定檔都已變更", aside);
                return;
            }
        }
        const std::string aside = setStagedAside();
        tell("保留本機的使用者設定檔，主機的設定檔另存於", aside);
        if (!stagedKept_)
            done();
    }
    void restore(bool agreed)
    {
        if (m_.korzgw.damaged) {
            tell("下次登出時它將取代主機的設定檔", "Users/dealer1");
            return;
        }
        const Files &host = *m_.korzgw.stored;
        stage(host);
        if (!swapIn(agreed)) {
            const std::string aside = setStagedAside();
            tell("主機的設定檔另存於", aside);
            if (!stagedKept_)
                done();
            return;
        }
        done();
        groupIniWhenMissing();
        restored(contentOf(host));
    }

    // ---- the logout and the close
    // The upload as korzgw answers it; false when the program died.
    bool upload(KorzgwChannels::Upload answer)
    {
        using U = KorzgwChannels::Upload;
        // Nothing packed: nothing goes.
        if (fault_ == Fault::Archive || !p_.user) {
            mark();
            tell("使用者設定檔未存入主機", "Users/dealer1");
            return true;
        }
        const Files sent = *p_.user;
        if (answer == U::Store || answer == U::StoreThenDie) {
            m_.korzgw.stored = sent;
            m_.korzgw.damaged = false;
        }
        if (answer == U::StoreThenDie || answer == U::DieBefore)
            return false;
        if (answer == U::Store) {
            writeRecord(contentOf(sent), contentOf(sent));
            s_.changed = false;
            p_.marked = false;
            return true;
        }
        mark();
        tell("使用者設定檔未存入主機", "Users/dealer1");
        return true;
    }
    // After a login that could not bring korzgw's copy nothing goes up; the
    // changes are told to stay.
    bool heldBack()
    {
        if (!s_.notRestored)
            return false;
        if (s_.changed)
            tell("登入時無法下載主機的使用者設定檔", "Users/dealer1");
        return true;
    }
    bool logOut(KorzgwChannels::Upload answer)
    {
        const bool alive = heldBack() || upload(answer);
        s_.loggedIn = false;
        return alive;
    }
    bool close(KorzgwChannels::Upload answer)
    {
        bool alive = true;
        if (s_.loggedIn && s_.changed && !heldBack())
            alive = upload(answer);
        s_ = Session();
        return alive;
    }

    // ---- the windows' writes
    int write() { return m_.next++; }
    void writeGroupIni(int n)
    {
        if (fault_ == Fault::Folder)
            return;
        File &f = (*p_.user)["Group.ini"];
        f.made = n;
        f.holds.insert("Board.S" + std::to_string(n) + "=1");
        mark();
    }
    void saveGroup(int n)
    {
        File &index = (*p_.user)["VQRSETUP.ini"];
        int seq = 1;
        for (auto it = index.holds.begin(); it != index.holds.end(); ++it)
            if (it->rfind("CONTROL.seq_no=", 0) == 0) {
                seq = std::max(1, std::atoi(it->c_str() + 15));
                index.holds.erase(it);
                break;
            }
        char file[16], next[16];
        std::snprintf(file, sizeof file, "%08d.ini", seq);
        std::snprintf(next, sizeof next, "%08d", seq + 1);
        index.holds.insert(std::string("CONTROL.seq_no=") + next);
        index.holds.insert("VQR.VQRFORMG" + std::to_string(n));
        index.made = n;
        (*p_.user)[file] = File{n, {"window=G" + std::to_string(n)}};
        mark();
    }

  private:
    Model &m_;
    Place &p_;
    Session &s_;
    Renames renames_;
    Fault fault_;
    int count_ = 0;
    bool stagedKept_ = false;
};

// ---------------------------------------------------------------------------
// The system: the real main window on two data folders, korzgw's side of
// the channels, the boxes and the writes.

std::string trim(std::string s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    while (!s.empty() && s.front() == ' ')
        s.erase(0, 1);
    return s;
}

Holds holdsOf(const std::string &bytes)
{
    Holds holds;
    std::string section;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string line = trim(bytes.substr(at, end - at));
        at = end + 1;
        if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (section == "VQR")
            holds.insert("VQR." + key);
        else if (section.rfind("MDIForm", 0) == 0) {
            if (key == "Caption")
                holds.insert("window=" + value);
        } else
            holds.insert(section + "." + key + "=" + value);
    }
    return holds;
}

std::map<std::string, Holds> holdsOfFolder(const std::string &folder)
{
    std::map<std::string, Holds> out;
    for (const QString &name :
         QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System))
        out[name.toStdString()] = holdsOf(readFileBytes(folder + "/" + name.toStdString()));
    return out;
}

std::map<std::string, Holds> holdsOf(const Files &files)
{
    std::map<std::string, Holds> out;
    for (const auto &[name, f] : files)
        out[name] = f.holds;
    return out;
}

std::map<std::string, Holds> holdsOfArchive(const std::string &bytes)
{
    std::map<std::string, Holds> out;
    archive *a = archive_read_new();
    archive_read_support_format_all(a);
    archive_entry *e = nullptr;
    if (archive_read_open_memory(a, bytes.data(), bytes.size()) == ARCHIVE_OK)
        while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
            std::string data(size_t(archive_entry_size(e)), '\0');
            archive_read_data(a, data.data(), data.size());
            out[archive_entry_pathname(e)] = holdsOf(data);
        }
    archive_read_free(a);
    return out;
}

std::string gzipped(const std::string &name, const std::string &data)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    gz_header h{};
    h.name = reinterpret_cast<Bytef *>(const_cast<char *>(name.c_str()));
    deflateSetHeader(&z, &h);
    std::string out(deflateBound(&z, uLong(data.size())) + name.size() + 64, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The files of a tree, to take back what a program that died did after.
using Tree = std::map<std::string, std::string>; // relative path -> bytes ("/" at a folder's end)

Tree treeOf(const std::string &root)
{
    Tree tree;
    QDirIterator it(QString::fromStdString(root),
                    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const std::string rel = path.toStdString().substr(root.size());
        if (it.fileInfo().isDir())
            tree[rel + "/"] = "";
        else
            tree[rel] = readFileBytes(path.toStdString());
    }
    return tree;
}

void putTree(const std::string &root, const Tree &tree)
{
    for (const auto &[rel, bytes] : tree) {
        if (rel.back() == '/')
            QDir().mkpath(QString::fromStdString(root + rel));
        else
            writeFileBytes(root + rel, bytes);
    }
}

struct Life;
Life *life_ = nullptr;

struct Life {
    korztest::ProgramFolder folder[2];
    KorzgwChannels korzgw;
    ScriptedMessageBoxes boxes;
    korztest::TerminateCounter ends;
    ScopedClock clock{clockAt(0)};
    QDateTime now = clockAt(0); // the PC's, and korzgw's
    void setNow(const QDateTime &t)
    {
        now = t;
        clock.set(t);
    }
    std::unique_ptr<TfrmMain> main;
    int running = -1;
    // What the program that died left: the data folder's trees at its death,
    // and the boxes it had shown.
    std::optional<Tree> atDeath;
    int boxesAtDeath = 0;
    // The writes of a kind that fail now, and every write's path seen.
    Fault fault = Fault::None;
    std::vector<std::pair<std::string, std::string>> writes; // kind, path
    std::int64_t waitClock = 0;

    Life()
    {
        life_ = this;
        fiu_init(0);
        ClientFiles::setWriteSeen(&Life::writeSeen);
        const std::string groupIni = "[COMMON]\r\nFraBpRange=3\r\n";
        const std::string profile = tarOf({{"VQRSETUP.ini", "[Default]\r\nMarker=1\r\n"},
                                           {"Default.ini", "[Default]\r\nWindows=2\r\n"}});
        korzgw.baseData = gzipped("korz", tarOf({{"errmsg", ""},
                                                 {"UserProfile.tar.gz", profile},
                                                 {"Group.ini", groupIni}}));
        korzgw.bulletin = "00010100 the day\r\n";
        korzgw.onDeath = [this] { died(); };
        setChildWindowClass("TfrmFraTrade", {[] { return new korztest::TestWindow(102); }, {}});
        // Each data folder apart from its program's, as ./run.sh --data-dir keeps it.
        for (korztest::ProgramFolder &f : folder) {
            f.folders.setDataDir(f.root());
            writeFileBytes(f.root() + "KORZClient.ini", readFileBytes(f.ini()));
        }
        ProfileChanged = false;
    }
    ~Life()
    {
        end();
        ClientFiles::setWriteSeen(nullptr);
        ProfileRestore::SetRenameCall(nullptr);
        setChildWindowClass("TfrmFraTrade", {});
        ProfileChanged = false;
        life_ = nullptr;
    }

    static void writeSeen(ClientFiles::Written what, const std::string &path)
    {
        std::lock_guard<std::mutex> g(life_->korzgw.lock);
        life_->writes.emplace_back(ClientFiles::kindOf(what), path);
    }
    // The writes of a kind that fail during a command, by their fault points.
    std::vector<std::string> faultPoints(Fault f, int p) const
    {
        if (p < 0)
            return {};
        const std::string data = root(p);
        switch (f) {
        case Fault::Folder:
            return {"client/write/IniFile" + data + "Users/" + User + "/*"};
        case Fault::Marks:
            return {"client/write/ProfileMark/*"};
        case Fault::Archive:
            return {"client/write/Archive/*", "client/write/Download" + data + "DownLoad/UserProfile.tar.gz"};
        case Fault::None:
            break;
        }
        return {};
    }
    void failing(Fault f)
    {
        for (const std::string &point : faultPoints(fault, running))
            fiu_disable(point.c_str());
        fault = f;
        for (const std::string &point : faultPoints(fault, running))
            fiu_enable(point.c_str(), ENOSPC, nullptr, 0);
    }

    std::string root(int p) const { return folder[p].root(); }

    // The program dies here: its data folder as it is now is what it leaves.
    void died()
    {
        if (atDeath)
            return;
        Tree t;
        for (const char *sub : {"Users", "UpLoad", "Exports"})
            for (const auto &[rel, bytes] : treeOf(root(running) + sub + "/"))
                t[std::string(sub) + "/" + rel] = bytes;
        for (const char *sub : {"Users/", "UpLoad/", "Exports/"})
            t[sub] = "";
        atDeath = t;
        boxesAtDeath = boxes.count();
        korzgw.dead = true; // under korzgw's lock, which every caller holds
    }
    // The program is gone; what it did after its death is undone.
    void end()
    {
        if (!main)
            return;
        if (main->FixMsg)
            main->DisconnectFix();
        main.reset();
        korztest::flushDeletes();
        if (atDeath) {
            for (const char *sub : {"Users", "UpLoad", "Exports"})
                QDir(QString::fromStdString(root(running) + sub)).removeRecursively();
            putTree(root(running), *atDeath);
        }
        atDeath.reset();
        running = -1;
        ProfileChanged = false;
        std::lock_guard<std::mutex> g(korzgw.lock);
        korzgw.dead = false;
    }

    void start(int p)
    {
        running = p;
        // A new program: the last one's end is not this one's.
        Application::setTerminateHandler([this] { ++ends.count; });
        writes.clear();
        main = std::make_unique<TfrmMain>(folder[p].folders);
        main->LoginSendDelayMs = 0;
        if (!main->FixMsg)
        {
            std::string all;
            for (const auto &b : boxes.shown())
                all += b.request.text.toStdString() + " | ";
            RC_FAIL("the program did not start: " + all);
        }
        main->FixMsg->PInterval = 1;
        main->FixMsg->Connector = [this](const MsgConnectSettings &, int &code) {
            code = 0;
            return korzgw.messages();
        };
        main->FixFile->Connector = [this](const FileConnectSettings &) { return korzgw.files(); };
        // The upload wait's clock: ten seconds a turn once korzgw is silent.
        main->LogoutPort().Clock = [this] {
            const bool silent = korzgw.isDead() || korzgw.upload == KorzgwChannels::Upload::Silent;
            return waitClock += silent ? 10000 : 1;
        };
        main->Show();
        QCoreApplication::sendPostedEvents();
    }

    // Handles events until Done, however long a loaded machine takes.
    void until(const std::function<bool()> &done)
    {
        const korztest::Watchdog dog("ProfileLife: a wait", 120);
        QTimer tick;
        tick.start(5);
        while (!done())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }

    TfrmLogin *loginWindow() const
    {
        for (Form *f : Form::mdiChildren())
            if (auto *l = qobject_cast<TfrmLogin *>(f))
                return l;
        return nullptr;
    }

    void logIn(KorzgwChannels::Download download, KorzgwChannels::Upload defaultUpload,
               Renames renames)
    {
        {
            std::lock_guard<std::mutex> g(korzgw.lock);
            korzgw.download = download;
            korzgw.defaultUpload = defaultUpload;
            korzgw.loggingIn = true;
            korzgw.hostTime = now.toString("HHmmss").toStdString();
        }
        int count = 0;
        ProfileRestore::SetRenameCall([this, renames, count](const std::string &from,
                                                             const std::string &to,
                                                             unsigned flags) mutable {
            if (flags && renames.noExchange) {
                errno = EINVAL;
                return -1;
            }
            const bool failing = !atDeath && ++count == renames.nth;
            if (failing && renames.kind == Renames::Dies) {
                std::lock_guard<std::mutex> g(korzgw.lock);
                died();
            }
            if (atDeath || (failing && renames.kind == Renames::Fails)) {
                errno = EIO;
                return -1;
            }
            return flags ? ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags)
                         : ::rename(from.c_str(), to.c_str());
        });
        if (!loginWindow())
            main->MenuItem("mnuLogin")->trigger();
        QCoreApplication::sendPostedEvents();
        TfrmLogin *login = loginWindow();
        if (!login)
            RC_FAIL("no login window: " + main->MenuItem("mnuLogin")->text().toStdString() +
                    (main->Menu().isEnabled("mnuLogin") ? " enabled" : " disabled") +
                    " boxes " + boxes.lastText().toStdString());
        login->cboBrokerID->setEditText(QStringLiteral("0001"));
        login->txtUserID->setText(QString::fromLatin1(User));
        login->txtPassword->setText(QStringLiteral("pass1111"));
        login->cmdLoginClick();
        until([this] { return !main->Connecting(); });
        // A program that died (at the rename that puts a folder back, before
        // its downloads) waits for nothing more.
        until([this] {
            return atDeath ||
                   (main->LoginState >= 2 && !main->State.Profile.DefaultUploading());
        });
        ProfileRestore::SetRenameCall(nullptr);
        std::lock_guard<std::mutex> g(korzgw.lock);
        korzgw.loggingIn = false;
    }

    void planUpload(KorzgwChannels::Upload answer)
    {
        std::lock_guard<std::mutex> g(korzgw.lock);
        korzgw.upload = answer;
    }
    void logOut(KorzgwChannels::Upload answer)
    {
        planUpload(answer);
        boxes.answer(mrYes);
        main->MenuItem("mnuLogin")->trigger();
        korztest::flushDeletes();
    }
    void close(KorzgwChannels::Upload answer)
    {
        planUpload(answer);
        boxes.answer(mrYes);
        main->Close();
        korztest::flushDeletes();
    }

    void writeGroupIni(int n)
    {
        WriteAppIni(plixAP->UserDir, "Group.ini", "Board", "S" + std::to_string(n), "1");
    }
    void saveGroup(int n)
    {
        auto *w = new korztest::TestWindow(106, QString("G%1").arg(n));
        w->Show();
        const std::string name = "G" + std::to_string(n);
        auto old = TVQRDiaBox::setRunner([&](VQRIniModel &m) {
            m.Activate();
            m.EdFN = name;
            m.BtSSClick();
        });
        main->MenuItem("mnuWinGrp")->trigger();
        TVQRDiaBox::setRunner(old);
        delete w->frame();
        korztest::flushDeletes();
    }
};

// ---------------------------------------------------------------------------
// The comparison after every command.

std::string users(const Life &life, int p)
{
    return life.root(p) + "Users/";
}
std::string exportsOf(const Life &life, int p)
{
    return life.root(p) + "Exports/" + User + "/";
}

bool matches(const std::string &pattern, const std::string &text)
{
    std::string re;
    for (char c : pattern)
        re += c == '*' ? std::string(".*") : std::strchr("\\^$.|?+()[]{}", c) ? std::string("\\") + c : std::string(1, c);
    return std::regex_match(text, std::regex(re));
}

// Every write the program made lies where its kind's row says.
void writesOnTheirRows(Life &life, int place)
{
    std::vector<std::pair<std::string, std::string>> writes; // kind, path
    {
        std::lock_guard<std::mutex> g(life.korzgw.lock);
        writes.swap(life.writes);
    }
    if (place < 0)
        return;
    const std::string data = life.root(place), config = data + "config/";
    for (const auto &[kind, path] : writes) {
        bool onRow = false;
        for (const ClientFiles::OwnWrite &w : ClientFiles::ownWrites()) {
            if (kind != w.kind)
                continue;
            std::string name = w.name;
            for (const auto &[word, by] : std::vector<std::pair<std::string, std::string>>{
                     {"DATA/", data}, {"CONFIG/", config}, {"EXPORTS/", data + "Exports/" + User + "/"},
                     {"USER", User}}) {
                for (size_t at = name.find(word); at != std::string::npos;
                     at = name.find(word, at + by.size()))
                    name.replace(at, word.size(), by);
            }
            onRow = onRow || matches(name, path);
        }
        if (!onRow)
            RC_FAIL("a write of " + kind + " where no row of its kind says: " + path);
    }
}

std::string showHolds(const std::map<std::string, Holds> &files)
{
    std::string out;
    for (const auto &[name, holds] : files) {
        out += " " + name + "{";
        for (const std::string &h : holds)
            out += h + ";";
        out += "}";
    }
    return out.empty() ? " (nothing)" : out;
}

void same(const std::string &what, const std::map<std::string, Holds> &real,
          const std::map<std::string, Holds> &predicted)
{
    if (real != predicted)
        RC_FAIL(what + ":" + showHolds(real) + "\n  predicted:" + showHolds(predicted));
}

// The real folders, marks, korzgw's copy and boxes against the model.
void holds(Life &life, const Model &m, int place, int boxesBefore, int boxesAfter)
{
    for (int p = 0; p < 2; ++p) {
        const Place &pl = m.place[p];
        const std::string name = p ? "B" : "A";
        // Beside the folder: the folder, what a restore left, copies set aside.
        std::set<std::string> entries, predicted;
        for (const QString &e : QDir(QString::fromStdString(users(life, p)))
                                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            entries.insert(e.toStdString());
        if (pl.user)
            predicted.insert(User);
        for (const auto &[n, files] : pl.beside)
            predicted.insert(n);
        std::set<std::string> real;
        std::string stagedAt, oldAt;
        for (const std::string &e : entries) {
            if (e.rfind("dealer1.restore-", 0) == 0 && pl.staged && stagedAt.empty())
                stagedAt = e;
            else if (e.rfind("dealer1.old-", 0) == 0 && pl.old && oldAt.empty())
                oldAt = e;
            else
                real.insert(e);
        }
        if (real != predicted || bool(pl.staged) != !stagedAt.empty() ||
            bool(pl.old) != !oldAt.empty()) {
            std::string got;
            for (const std::string &e : entries)
                got += " " + e;
            RC_FAIL(name + ": Users/ holds" + got + "; predicted: folder " +
                    (pl.user ? "yes" : "no") + ", restore's copy " + (pl.staged ? "yes" : "no") +
                    ", old copy " + (pl.old ? "yes" : "no") + ", beside " +
                    std::to_string(pl.beside.size()));
        }
        if (pl.user)
            same(name + "'s folder", holdsOfFolder(users(life, p) + User), holdsOf(*pl.user));
        if (pl.staged)
            same(name + "'s restore's copy", holdsOfFolder(users(life, p) + stagedAt),
                 holdsOf(*pl.staged));
        if (pl.old)
            same(name + "'s old copy", holdsOfFolder(users(life, p) + oldAt), holdsOf(*pl.old));
        for (const auto &[n, files] : pl.beside)
            same(name + ": Users/" + n, holdsOfFolder(users(life, p) + n), holdsOf(files));
        // The copies set aside in Exports.
        std::set<std::string> aside, asidePredicted;
        for (const QString &e : QDir(QString::fromStdString(exportsOf(life, p)))
                                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            aside.insert(e.toStdString());
        for (const auto &[n, files] : pl.exports)
            asidePredicted.insert(n);
        if (aside != asidePredicted) {
            std::string got, want;
            for (const std::string &e : aside)
                got += " " + e;
            for (const std::string &e : asidePredicted)
                want += " " + e;
            RC_FAIL(name + ": Exports holds" + got + "; predicted" + want);
        }
        for (const auto &[n, files] : pl.exports)
            same(name + ": Exports/" + n, holdsOfFolder(exportsOf(life, p) + n), holdsOf(files));
        // The marks.
        const std::string up = life.root(p) + "UpLoad/" + User;
        const bool marked = QFileInfo::exists(QString::fromStdString(up + ".changed"));
        if (marked != pl.marked)
            RC_FAIL(name + (marked ? " is marked changed, predicted not" : " is not marked changed, predicted marked"));
        const bool recorded = QFileInfo::exists(QString::fromStdString(up + ".synced"));
        if (recorded != pl.record.has_value())
            RC_FAIL(name + (recorded ? " has a record of agreement, predicted none" : " has no record of agreement, predicted one"));
        if (recorded) {
            const std::string text = readFileBytes(up + ".synced");
            const bool none = text.size() > 64 && text.substr(text.size() - 64) == ProfileMark::NoHostCopy;
            if (none != !pl.record->host)
                RC_FAIL(name + "'s record " + (none ? "says korzgw holds none" : "names korzgw's copy") + ", predicted the other");
        }
    }
    // korzgw's stored copy.
    std::optional<std::string> stored;
    {
        std::lock_guard<std::mutex> g(life.korzgw.lock);
        stored = life.korzgw.stored;
    }
    if (bool(stored) != bool(m.korzgw.stored))
        RC_FAIL(std::string("korzgw ") + (stored ? "holds a copy, predicted none" : "holds none, predicted a copy"));
    if (stored && !m.korzgw.damaged)
        same("korzgw's copy", holdsOfArchive(*stored), holdsOf(*m.korzgw.stored));
    // The boxes of the command (the questions it answered aside).
    std::vector<std::string> shown;
    for (int i = boxesBefore; i < boxesAfter; ++i) {
        const auto &b = life.boxes.shown()[size_t(i)];
        if (!b.scripted)
            shown.push_back(toBig5(b.request.text));
    }
    bool told = shown.size() == m.told.size();
    for (size_t i = 0; told && i < shown.size(); ++i)
        told = shown[i].find(big5(m.told[i].words.c_str())) != std::string::npos &&
               place >= 0 &&
               shown[i].find(life.root(place) + m.told[i].path) != std::string::npos;
    if (!told) {
        std::string got, want;
        for (const std::string &s : shown)
            got += "\n    " + fromBig5(s).toStdString();
        for (const Told &t : m.told)
            want += "\n    " + t.words + " ... " + t.path;
        RC_FAIL("the boxes:" + got + "\n  predicted:" + want);
    }
    writesOnTheirRows(life, place);
}

// ---------------------------------------------------------------------------
// The commands.

using Cmd = rc::state::Command<Model, Life>;

// Runs a command's part on the system and compares it with the model after it.
template <class Run> void runAndCompare(const Cmd &cmd, const Model &before, Life &life, Run run)
{
    Model after = before;
    cmd.apply(after);
    const int first = life.boxes.count();
    life.setNow(clockAt(after.seconds));
    run();
    life.failing(Fault::None);
    // The program's boxes up to its death; then it is gone.
    const int place = life.running;
    const int last = life.atDeath ? life.boxesAtDeath : life.boxes.count();
    if (after.run.place < 0 && place >= 0)
        life.end();
    try {
        holds(life, after, place, first, last);
    } catch (const rc::detail::CaseResult &result) {
        // Every failure as it comes, also one shrinking cannot make again.
        std::ostringstream shown;
        cmd.show(shown);
        std::fprintf(stderr, "ProfileLife: after \"%s\": %s\n", shown.str().c_str(),
                     result.description.c_str());
        throw;
    }
}

struct StartOn : Cmd {
    int p;
    StartOn() : p(*rc::gen::inRange(0, 2)) {}
    explicit StartOn(int place) : p(place) {}
    void checkPreconditions(const Model &m) const override { RC_PRE(m.run.place < 0); }
    void apply(Model &m) const override
    {
        m.run = Session();
        m.run.place = p;
        m.told.clear();
    }
    void run(const Model &m, Life &life) const override
    {
        runAndCompare(*this, m, life, [&] { life.start(p); });
    }
    void show(std::ostream &os) const override { os << "start on " << (p ? "B" : "A"); }
};

struct LogIn : Cmd {
    KorzgwChannels::Download download;
    KorzgwChannels::Upload defaultUpload;
    Renames renames;
    Fault fault;
    LogIn()
        : download(*rc::gen::weightedElement<KorzgwChannels::Download>(
              {{6, KorzgwChannels::Download::Send},
               {1, KorzgwChannels::Download::Refuse4},
               {1, KorzgwChannels::Download::Refuse5},
               {1, KorzgwChannels::Download::Break}})),
          defaultUpload(*rc::gen::weightedElement<KorzgwChannels::Upload>(
              {{3, KorzgwChannels::Upload::Store}, {1, KorzgwChannels::Upload::Refuse4}})),
          renames(*rc::gen::weightedOneOf<Renames>(
              {{3, rc::gen::just(Renames{})},
               {1, rc::gen::build<Renames>(
                       rc::gen::set(&Renames::kind, rc::gen::element(Renames::Fails, Renames::Dies)),
                       rc::gen::set(&Renames::nth, rc::gen::inRange(1, 4)),
                       rc::gen::set(&Renames::noExchange, rc::gen::arbitrary<bool>()))}})),
          fault(*rc::gen::weightedElement<Fault>(
              {{6, Fault::None}, {1, Fault::Marks}, {1, Fault::Archive}}))
    {
    }
    LogIn(KorzgwChannels::Download d, KorzgwChannels::Upload u = KorzgwChannels::Upload::Store,
          Renames r = {}, Fault f = Fault::None)
        : download(d), defaultUpload(u), renames(r), fault(f)
    {
    }
    void checkPreconditions(const Model &m) const override
    {
        RC_PRE(m.run.place >= 0 && !m.run.loggedIn);
    }
    void apply(Model &m) const override
    {
        Predict predict(m, renames, fault);
        // The archive's download that cannot be saved fails it.
        const bool saved = download == KorzgwChannels::Download::Send && m.korzgw.stored;
        const KorzgwChannels::Download d =
            fault == Fault::Archive && saved ? KorzgwChannels::Download::Break : download;
        try {
            predict.logIn(d, defaultUpload);
        } catch (const Died &) {
            m.run = Session();
        }
    }
    void run(const Model &m, Life &life) const override
    {
        runAndCompare(*this, m, life, [&] {
            life.failing(fault);
            life.logIn(download, defaultUpload, renames);
        });
    }
    void show(std::ostream &os) const override
    {
        os << "log in: korzgw answers " << download;
        if (defaultUpload != KorzgwChannels::Upload::Store)
            os << ", refuses a default profile";
        if (renames.kind != Renames::None)
            os << ", rename " << renames.nth
               << (renames.kind == Renames::Fails ? " fails" : ": the program dies");
        if (renames.noExchange)
            os << " (no exchange)";
        os << fault;
    }
};

struct WriteGroupIni : Cmd {
    Fault fault;
    WriteGroupIni()
        : fault(*rc::gen::weightedElement<Fault>(
              {{6, Fault::None}, {1, Fault::Folder}, {1, Fault::Marks}}))
    {
    }
    explicit WriteGroupIni(Fault f) : fault(f) {}
    void checkPreconditions(const Model &m) const override
    {
        RC_PRE(m.run.loggedIn && m.place[m.run.place].user.has_value());
    }
    void apply(Model &m) const override
    {
        Predict predict(m, {}, fault);
        predict.writeGroupIni(predict.write());
    }
    void run(const Model &m, Life &life) const override
    {
        runAndCompare(*this, m, life, [&] {
            life.failing(fault);
            life.writeGroupIni(m.next);
        });
    }
    void show(std::ostream &os) const override { os << "a window writes Group.ini" << fault; }
};

struct SaveGroup : Cmd {
    void checkPreconditions(const Model &m) const override
    {
        RC_PRE(m.run.loggedIn && m.place[m.run.place].user.has_value());
    }
    void apply(Model &m) const override
    {
        Predict predict(m);
        predict.saveGroup(predict.write());
    }
    void run(const Model &m, Life &life) const override
    {
        runAndCompare(*this, m, life, [&] { life.saveGroup(m.next); });
    }
    void show(std::ostream &os) const override { os << "a window group is saved"; }
};

KorzgwChannels::Upload drawnUpload()
{
    return *rc::gen::weightedElement<KorzgwChannels::Upload>(
        {{5, KorzgwChannels::Upload::Store},
         {1, KorzgwChannels::Upload::Refuse4},
         {1, KorzgwChannels::Upload::Silent},
         {1, KorzgwChannels::Upload::StoreThenDie},
         {1, KorzgwChannels::Upload::DieBefore}});
}

struct LogOut : Cmd {
    KorzgwChannels::Upload upload;
    Fault fault;
    LogOut()
        : upload(drawnUpload()),
          fault(*rc::gen::weightedElement<Fault>(
              {{6, Fault::None}, {1, Fault::Marks}, {1, Fault::Archive}}))
    {
    }
    explicit LogOut(KorzgwChannels::Upload u, Fault f = Fault::None) : upload(u), fault(f) {}
    void checkPreconditions(const Model &m) const override { RC_PRE(m.run.loggedIn); }
    void apply(Model &m) const override
    {
        Predict predict(m, {}, fault);
        if (!predict.logOut(upload))
            m.run = Session();
    }
    void run(const Model &m, Life &life) const override
    {
        runAndCompare(*this, m, life, [&] {
            life.failing(fault);
            life.logOut(upload);
        });
    }
    void show(std::ostream &os) const override { os << "log out: korzgw " << upload << fault; }
};

struct Close : Cmd {
    KorzgwChannels::Upload upload;
    Close() : upload(drawnUpload()) {}
    explicit Close(KorzgwChannels::Upload u) : upload(u) {}
    void checkPreconditions(const Model &m) const override { RC_PRE(m.run.place >= 0); }
    void apply(Model &m) const override
    {
        Predict predict(m);
        predict.close(upload);
        m.run = Session();
    }
    void run(const Model &m, Life &life) const override
    {
        runAndCompare(*this, m, life, [&] { life.close(upload); });
    }
    void show(std::ostream &os) const override
    {
        os << "the program is closed without a logout: korzgw " << upload;
    }
};

struct Dies : Cmd {
    void checkPreconditions(const Model &m) const override { RC_PRE(m.run.place >= 0); }
    void apply(Model &m) const override
    {
        m.run = Session();
        m.told.clear();
    }
    void run(const Model &m, Life &life) const override
    {
        runAndCompare(*this, m, life, [&] {
            std::lock_guard<std::mutex> g(life.korzgw.lock);
            life.died();
        });
    }
    void show(std::ostream &os) const override { os << "the program dies"; }
};

// korzgw removes the user and a manager adds another person under his ID:
// korzgw holds no copy for the new one.
struct AnotherPerson : Cmd {
    void checkPreconditions(const Model &m) const override { RC_PRE(!m.run.loggedIn); }
    void apply(Model &m) const override
    {
        m.korzgw.stored.reset();
        m.korzgw.damaged = false;
        ++m.korzgw.person;
        m.told.clear();
    }
    void run(const Model &m, Life &life) const override
    {
        runAndCompare(*this, m, life, [&] {
            std::lock_guard<std::mutex> g(life.korzgw.lock);
            life.korzgw.stored.reset();
        });
    }
    void show(std::ostream &os) const override { os << "another person under the ID"; }
};

// korzgw's stored copy is damaged: cut, empty, or every file one folder down.
struct KorzgwDamages : Cmd {
    int how;
    KorzgwDamages() : how(*rc::gen::inRange(0, 3)) {}
    explicit KorzgwDamages(int h) : how(h) {}
    void checkPreconditions(const Model &m) const override
    {
        RC_PRE(m.korzgw.stored.has_value() && !m.korzgw.damaged && !m.run.loggedIn);
    }
    void apply(Model &m) const override
    {
        m.korzgw.damaged = true;
        m.told.clear();
    }
    void run(const Model &m, Life &life) const override
    {
        runAndCompare(*this, m, life, [&] {
            std::lock_guard<std::mutex> g(life.korzgw.lock);
            std::string &bytes = *life.korzgw.stored;
            if (how == 0) {
                bytes = bytes.substr(0, 600);
            } else if (how == 1) {
                bytes = tarOf(std::vector<std::pair<std::string, std::string>>{});
            } else {
                std::vector<std::pair<std::string, std::string>> down;
                QTemporaryDir out;
                writeFileBytes(out.path().toStdString() + "/a.tar", bytes);
                ArchiveFiles::Untar(out.path().toStdString() + "/a.tar",
                                    out.path().toStdString() + "/x");
                for (const QString &f : QDir(out.path() + "/x").entryList(QDir::Files))
                    down.emplace_back("profile/" + f.toStdString(),
                                      readFileBytes(out.path().toStdString() + "/x/" +
                                                    f.toStdString()));
                bytes = tarOf(down);
            }
        });
    }
    void show(std::ostream &os) const override
    {
        const char *names[] = {"cut", "empty", "one folder down"};
        os << "korzgw's copy is damaged: " << names[how];
    }
};

struct TimePasses : Cmd {
    int seconds;
    TimePasses() : seconds(*rc::gen::element(1, 1, 3600)) {}
    explicit TimePasses(int s) : seconds(s) {}
    void apply(Model &m) const override
    {
        m.seconds += seconds;
        m.told.clear();
    }
    void run(const Model &m, Life &life) const override
    {
        runAndCompare(*this, m, life, [] {});
    }
    void show(std::ostream &os) const override { os << seconds << " s pass"; }
};

// The commands as the program's own menus allow them, biased toward logins
// and logouts on both folders with writes between them.
rc::Gen<std::shared_ptr<const Cmd>> next(const Model &m)
{
    using rc::state::gen::execOneOfWithArgs;
    if (m.run.place < 0)
        return execOneOfWithArgs<StartOn, StartOn, StartOn, AnotherPerson, KorzgwDamages,
                                 TimePasses>()(m);
    if (!m.run.loggedIn)
        return execOneOfWithArgs<LogIn, LogIn, LogIn, Close, Dies, AnotherPerson>()(m);
    return execOneOfWithArgs<WriteGroupIni, WriteGroupIni, SaveGroup, LogOut, LogOut, LogOut,
                             Close, Dies, TimePasses>()(m);
}

rc::detail::TestParams modelParams(int runs, int size, bool fixed = false)
{
    rc::detail::TestParams params = rc::detail::configuration().testParams;
    if (fixed || !std::getenv("RC_PARAMS")) {
        params.seed = 1;
        params.maxSuccess = runs;
        params.maxSize = size;
    }
    return params;
}

template <class Property>
void checkModel(const char *id, Property property, int runs, int size, bool fixed = false)
{
    rc::detail::TestMetadata metadata;
    metadata.id = id;
    metadata.description = id;
    const auto result =
        rc::detail::checkTestable(property, metadata, modelParams(runs, size, fixed));
    if (!result.template is<rc::detail::SuccessResult>()) {
        std::ostringstream ss;
        rc::detail::printResultMessage(result, ss);
        FAIL() << ss.str();
    }
}

} // namespace

TEST(ProfileLife, EveryLoginAndLogoutEndsAsTheModelPredicts)
{
    checkModel(
        "ProfileLife/EveryLoginAndLogoutEndsAsTheModelPredicts",
        [] {
            Life life;
            rc::state::check(Model{}, life, &next);
        },
        60, 50);
}

namespace
{

using Down = KorzgwChannels::Download;
using Up = KorzgwChannels::Upload;
template <class C, class... A> std::shared_ptr<const Cmd> step(A... args)
{
    return std::make_shared<const C>(args...);
}

} // namespace

// The sequences that found a fault, run as they were found (shrunk).
TEST(ProfileLife, TheSequencesThatFoundAFaultEndAsPredicted)
{
    const struct {
        const char *name;
        rc::state::Commands<Cmd> commands;
    } rows[] = {
        {"a longer run's: a folder whose download failed went up over korzgw's copy (seed "
         "1441117372)",
         {step<StartOn>(1), step<LogIn>(Down::Send), step<WriteGroupIni>(Fault::None), step<Dies>(),
          step<KorzgwDamages>(2), step<StartOn>(0), step<LogIn>(Down::Send),
          step<WriteGroupIni>(Fault::None), step<LogOut>(Up::Store), step<Dies>(), step<StartOn>(1),
          step<LogIn>(Down::Refuse4), step<LogOut>(Up::StoreThenDie), step<Dies>(), step<StartOn>(0),
          step<LogIn>(Down::Send, Up::Store, Renames{Renames::Dies, 2, false})}},
        {"a 150-second run's: the same, after a refusal 0005 and a failed rename",
         {step<StartOn>(1), step<LogIn>(Down::Break), step<WriteGroupIni>(Fault::None), step<Dies>(),
          step<StartOn>(0), step<LogIn>(Down::Send), step<WriteGroupIni>(Fault::None), step<Dies>(),
          step<KorzgwDamages>(2), step<StartOn>(1), step<LogIn>(Down::Send), step<LogOut>(Up::Store),
          step<Dies>(), step<StartOn>(0),
          step<LogIn>(Down::Refuse5, Up::Store, Renames{Renames::Fails, 1, false}),
          step<LogOut>(Up::Store), step<Dies>(), step<StartOn>(1), step<LogIn>(Down::Send)}},
        {"another person under the ID logs in on the old one's folder",
         {step<StartOn>(0), step<LogIn>(Down::Send), step<SaveGroup>(), step<LogOut>(Up::Store),
          step<AnotherPerson>(), step<LogIn>(Down::Send), step<LogOut>(Up::Store)}},
        {"a new dealer's window group set aside stays nowhere behind",
         {step<StartOn>(0), step<LogIn>(Down::Refuse4), step<SaveGroup>(), step<Dies>(),
          step<StartOn>(0), step<LogIn>(Down::Send), step<LogOut>(Up::Store)}},
        {"a change whose mark could not be written, then korzgw's copy changed elsewhere",
         {step<StartOn>(0), step<LogIn>(Down::Send), step<LogOut>(Up::Store), step<LogIn>(Down::Send),
          step<WriteGroupIni>(Fault::Marks), step<Dies>(), step<StartOn>(1), step<LogIn>(Down::Send),
          step<SaveGroup>(), step<LogOut>(Up::Store), step<Dies>(), step<StartOn>(0),
          step<LogIn>(Down::Send)}},
        {"a folder whose download failed, closed marked: not sent (a slip planted in the rule)",
         {step<StartOn>(0), step<LogIn>(Down::Send), step<WriteGroupIni>(Fault::None),
          step<LogOut>(Up::StoreThenDie), step<StartOn>(0), step<LogIn>(Down::Refuse5),
          step<Close>(Up::Store)}},
        {"a swap that fails sets korzgw's copy aside and tells it (a slip planted in the rule)",
         {step<StartOn>(0), step<LogIn>(Down::Send), step<LogOut>(Up::Store),
          step<LogIn>(Down::Send, Up::Store, Renames{Renames::Fails, 1, false})}},
        {"the default profile's upload refused: the folder goes up at the logout",
         {step<StartOn>(0), step<LogIn>(Down::Send, Up::Refuse4), step<LogOut>(Up::Store),
          step<LogIn>(Down::Send)}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        checkModel(
            row.name,
            [&] {
                Life life;
                rc::state::runAll(row.commands, Model{}, life);
            },
            1, 1, true);
    }
}
