#pragma once
// The profile's model (ProfileLifeModelTest.cpp): its words for where every
// setting lives, and its prediction of what each login, logout, close and
// write does to them, the client's rules on those words.
#include "KorzgwChannels.h"

#include <QDateTime>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace profilelife
{

using korztest::KorzgwChannels;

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

inline Content contentOf(const Files &files)
{
    Content c;
    for (const auto &[name, f] : files)
        c[name] = f.made;
    return c;
}

// The default profile and Group.ini, as the base data brings them.
inline const Files &defaultProfile()
{
    static const Files files{{"VQRSETUP.ini", {-1, {"Default.Marker=1"}}},
                             {"Default.ini", {-2, {"Default.Windows=2"}}}};
    return files;
}
inline const File &defaultGroup()
{
    static const File file{-3, {"COMMON.FraBpRange=3"}};
    return file;
}

// The record of agreement (UpLoad/dealer1.synced): the folder's content and
// korzgw's when they last agreed (none: korzgw holds no copy of it).
struct Record {
    Content folder;
    std::optional<Content> host;
};

// A box the dealer is told: its words and the path it names (none: it names
// no path of the data folder).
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
    // The person who last worked in the folder (UpLoad/dealer1.person); none
    // when no login of this version worked in it.
    std::optional<int> worker;
};

// The program running on a place, and what it holds in memory of the login.
struct Session {
    int place = -1;
    bool loggedIn = false;
    bool changed = false; // ProfileChanged
    bool notRestored = false;
    bool stranded = false;
    bool othersKept = false; // another person's folder that could not be set aside
    // The default profile's content restored, until korzgw stores its upload.
    std::optional<Content> defaultRestored;
};

struct Korzgw {
    std::optional<Files> stored;
    bool damaged = false; // its stored copy cannot be restored (sent so until replaced)
    int person = 0;       // the person the ID names now
    // The number korzgw gave each person, by person (never one twice).
    std::vector<std::string> numbers{"00001"};
};

struct Model {
    Place place[2];
    Korzgw korzgw;
    Session run;
    int lastPlace = -1; // where the last program started
    int seconds = 0;    // since 2026-03-02 09:30:00
    int next = 1;       // the next write's number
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

} // namespace profilelife

// Beside korzgw's channels, so that argument-dependent lookup finds them
// wherever another operator<< of the test hides the model's.
namespace korztest
{
inline std::ostream &operator<<(std::ostream &os, KorzgwChannels::Download d)
{
    const char *names[] = {"its copy", "0004", "0005", "a broken channel"};
    return os << names[int(d)];
}
inline std::ostream &operator<<(std::ostream &os, KorzgwChannels::Upload u)
{
    const char *names[] = {"stored", "0004", "nothing", "stored, then the program dies",
                           "nothing: the program dies"};
    return os << names[int(u)];
}
} // namespace korztest

namespace profilelife
{

inline std::ostream &operator<<(std::ostream &os, Fault f)
{
    const char *names[] = {"", ", the folder's writes fail", ", the marks' writes fail",
                           ", the archive's writes fail"};
    return os << names[int(f)];
}

inline QDateTime clockAt(int seconds)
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
            p_.record = Record{folder, host};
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
        const std::string base =
            prefix + "-" + clockAt(m_.seconds).toString("yyyyMMdd-HHmmss").toStdString();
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
    // The dealer groups of each product, read from a folder without Group.ini:
    // a box each, the inquiry groups' naming the file.
    void noGroupIni()
    {
        const std::pair<const char *, const char *> kinds[] = {
            {"使用者設定檔不存在", ""},
            {"使用者設定檔不存在", "Users/dealer1/Group.ini"},
            {"使用者設定不存在", ""}};
        for (const auto &[words, path] : kinds)
            for (int product = 0; product < 4; ++product)
                tell(words, path);
    }

    // ---- the login
    // The login of the program running on the place; the default profile's
    // upload answered with DefaultUpload.
    void logIn(KorzgwChannels::Download download, KorzgwChannels::Upload defaultUpload)
    {
        s_.loggedIn = true;
        s_.notRestored = s_.stranded = s_.othersKept = false;
        s_.defaultRestored.reset();
        if (!p_.user && p_.old) {
            // A swap cut between its renames left the folder only beside.
            if (rename() == Rename::Done) {
                p_.user = std::exchange(p_.old, std::nullopt);
            } else {
                s_.notRestored = s_.stranded = true;
                tell("無法放回", "Users/dealer1.old-");
                noGroupIni();
                return;
            }
        }
        if (p_.user) {
            p_.staged.reset();
            p_.old.reset();
        }
        // The marks as the login finds them. Unmarked, a folder that holds
        // other than it agreed with keeps it (its mark could not be
        // written), unless all it holds is Group.ini (what a login copies,
        // unmarked, into a folder that lost its files).
        const Content content = p_.user ? contentOf(*p_.user) : Content();
        const std::optional<Record> &r = p_.record;
        const bool onlyGroupIni = content.size() == 1 && content.count("Group.ini");
        const bool keep =
            !content.empty() && (p_.marked ? !r || content != r->folder || !r->host
                                           : r && content != r->folder && !onlyGroupIni);
        s_.changed = keep;
        if (!keep)
            p_.marked = false;
        if (!p_.user)
            p_.user = Files();
        // A folder is the person's who last worked in it: another's goes
        // whole, before anything of it is used, sent or replaced.
        const int me = m_.korzgw.person;
        if (p_.worker && *p_.worker != me)
            return anotherPersons(download, defaultUpload, !content.empty());
        byMarks(download, defaultUpload, keep, !content.empty());
        p_.worker = me;
    }
    // Another person's folder: his copy (or the default, when korzgw holds
    // none for him) takes its place, or nothing when neither can be had; the
    // folder is set aside whole in Exports, and told when it held anything.
    void anotherPersons(KorzgwChannels::Download download, KorzgwChannels::Upload defaultUpload,
                        bool holds)
    {
        enum class Taken { His, Default, Nothing };
        const bool sent = download == KorzgwChannels::Download::Send;
        const Taken taken = !sent               ? Taken::Nothing
                            : !m_.korzgw.stored ? Taken::Default
                            : m_.korzgw.damaged ? Taken::Nothing
                                                : Taken::His;
        stage(taken == Taken::His       ? *m_.korzgw.stored
              : taken == Taken::Default ? defaultProfile()
                                        : Files());
        std::string at;
        if (holds ? (at = swapInSettingFolderAside()).empty() : !swapIn(true)) {
            // Still the other person's: neither restored over nor sent.
            done();
            s_.notRestored = s_.othersKept = true;
            tell("前一位使用者，無法另存", "Users/dealer1");
            return;
        }
        done();
        // His marks went with his folder.
        p_.marked = s_.changed = false;
        p_.record.reset();
        groupIniWhenMissing();
        p_.worker = m_.korzgw.person;
        switch (taken) {
        case Taken::His:
            restored(contentOf(*m_.korzgw.stored));
            if (holds)
                tell("前一位使用者：採用主機的設定檔", at);
            return;
        case Taken::Default:
            restored(std::nullopt);
            if (holds)
                tell("主機沒有此使用者的設定檔", at);
            defaultUploaded(defaultUpload);
            return;
        case Taken::Nothing:
            s_.notRestored = true;
            if (holds)
                tell("前一位使用者，另存於", at);
            return;
        }
    }
    // The folder judged by its marks: the person's own, or one no login of
    // this version worked in.
    void byMarks(KorzgwChannels::Download download, KorzgwChannels::Upload defaultUpload, bool keep,
                 bool holdsFiles)
    {
        const std::optional<Record> &r = p_.record;
        groupIniWhenMissing();
        if (download != KorzgwChannels::Download::Send) {
            s_.notRestored = true;
            return;
        }
        if (!m_.korzgw.stored)
            return noneStored(keep, holdsFiles, defaultUpload);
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
        if (aside)
            tell(agreed ? "原有的使用者設定檔另存於" : "新使用者", at);
        defaultUploaded(defaultUpload);
    }
    // The default profile restored into the folder goes up as the dealer's.
    void defaultUploaded(KorzgwChannels::Upload defaultUpload)
    {
        s_.defaultRestored = contentOf(*p_.user);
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
        if (s_.othersKept)
            tell("前一位使用者，未上傳", "Users/dealer1");
        else if (s_.changed)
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

} // namespace profilelife
