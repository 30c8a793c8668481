/*
 * Runs the real main window against two program folders, plays korzgw's side of the message and
 * file channels, answers message boxes, records every client file write, and can make writes or
 * folder renames fail or end the program. Life holds that shared state and performs the commands:
 * start, logIn, logOut, close and saveGroup. died snapshots the running folder, and end puts that
 * snapshot back, so nothing a dead program did afterwards survives. After each command, holds
 * reduces the real folders, the marks, korzgw's stored copy and the shown boxes to Holds, compares
 * them with the Model, and fails the rapidcheck property on any difference. The write observer
 * reaches the system through the global life_, which each new Life overwrites.
 */
#pragma once
// The system the profile's model drives (ProfileLifeModelTest.cpp): the real
// main window on two data folders, korzgw's side of its channels, the boxes,
// the writes and a program's death; and the comparison of all of it with the
// model after every command.
#include "../core/main/MainWinTestSupport.h"
#include "KorzgwChannels.h"
#include "LogRecorder.h"
#include "ProfileLifeModel.h"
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
#include <cstring>
#include <fcntl.h>
// Defined before fiu.h so the libfiu failure points and calls are active in this translation unit
// rather than compiled out.
#define FIU_ENABLE 1
#include <fiu-control.h>
#include <fiu.h>
#include <map>
#include <memory>
#include <rapidcheck.h>
#include <regex>
#include <set>
#include <zlib.h>

namespace profilelife
{

using namespace korz;
using korztest::readFileBytes;
using korztest::tarOf;
using korztest::writeFileBytes;

// ---------------------------------------------------------------------------
// The system: the real main window on two data folders, korzgw's side of
// the channels, the boxes and the writes.

inline std::string trim(std::string s)
{
    // Strips trailing CR and spaces so CRLF ini lines compare like LF ones. Tabs are kept on both
    // ends.
    while (!s.empty() && (s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    while (!s.empty() && s.front() == ' ')
        s.erase(0, 1);
    return s;
}

// Reduces ini text to facts. A key in [VQR] keeps only its name, a section starting with MDIForm
// gives only its Caption as "window=value", and every other key gives "Section.key=value". For
// example, "[Default]\r\nMarker=1\r\n" yields "Default.Marker=1". A key before any header gets an
// empty section, as ".key=value".
inline Holds holdsOf(const std::string &bytes)
{
    Holds holds;
    std::string section;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string line = trim(bytes.substr(at, end - at));
        // When no newline remains, end is the text's size, so at passes the end and the loop stops
        // after this last line.
        at = end + 1;
        // The size check keeps a lone "[" from counting as a header, while "[]" opens a section
        // with an empty name.
        if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t eq = line.find('=');
        // Lines without '=' (blank lines, comments) contribute nothing.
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

// Only the files directly in the folder are read, hidden and system files included. Each is parsed
// as ini whatever its extension, and subfolders are ignored.
inline std::map<std::string, Holds> holdsOfFolder(const std::string &folder)
{
    std::map<std::string, Holds> out;
    for (const QString &name :
         QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System))
        out[name.toStdString()] = holdsOf(readFileBytes(folder + "/" + name.toStdString()));
    return out;
}

// The model's side in the same shape as holdsOfFolder, so the two maps can be compared with ==.
inline std::map<std::string, Holds> holdsOf(const Files &files)
{
    std::map<std::string, Holds> out;
    for (const auto &[name, f] : files)
        out[name] = f.holds;
    return out;
}

// Reads the archive from memory with libarchive's format support and keys each entry's holds by
// its path inside the archive. If opening fails, the result is an empty map.
inline std::map<std::string, Holds> holdsOfArchive(const std::string &bytes)
{
    std::map<std::string, Holds> out;
    archive *a = archive_read_new();
    archive_read_support_format_all(a);
    archive_entry *e = nullptr;
    if (archive_read_open_memory(a, bytes.data(), bytes.size()) == ARCHIVE_OK)
        while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
            // The buffer is sized from the header's entry size, so an entry with size 0, such as a
            // folder, gives empty holds.
            std::string data(size_t(archive_entry_size(e)), '\0');
            archive_read_data(a, data.data(), data.size());
            out[archive_entry_pathname(e)] = holdsOf(data);
        }
    archive_read_free(a);
    return out;
}

// A windowBits of 31 (15 plus 16) makes zlib write a gzip wrapper, and the header carries name as
// the stored file name.
inline std::string gzipped(const std::string &name, const std::string &data)
{
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    gz_header h{};
    h.name = reinterpret_cast<Bytef *>(const_cast<char *>(name.c_str()));
    deflateSetHeader(&z, &h);
    // Room for the deflate bound plus the header's name, so a single Z_FINISH call can finish. The
    // result is then cut to total_out.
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

// Maps each entry under root to its bytes. Because root ends in '/', the relative paths have no
// leading slash (e.g. "Users/x.ini"), and folders appear as "Users/" with empty bytes.
inline Tree treeOf(const std::string &root)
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

// A folder's key is a prefix of its contents' keys, so the map's order creates each folder before
// any file in it is written.
inline void putTree(const std::string &root, const Tree &tree)
{
    for (const auto &[rel, bytes] : tree) {
        if (rel.back() == '/')
            QDir().mkpath(QString::fromStdString(root + rel));
        else
            writeFileBytes(root + rel, bytes);
    }
}

struct Life;
// The one system alive, for the write observer (a plain function).
inline Life *life_ = nullptr;

// The system under test: two program folders, korzgw's simulated channels, the box script, the
// clock, the running main window and what a dead program left.
struct Life {
    // Folder 0 is reported as "A" and folder 1 as "B" in failures.
    korztest::ProgramFolder folder[2];
    KorzgwChannels korzgw;
    ScriptedMessageBoxes boxes;
    // Counts calls of the terminate handler installed by start.
    korztest::TerminateCounter ends;
    ScopedClock clock{clockAt(0)};
    // setNow keeps this and the scoped clock in step. logIn also sends it to korzgw as the host
    // time.
    QDateTime now = clockAt(0); // the PC's, and korzgw's
    void setNow(const QDateTime &t)
    {
        now = t;
        clock.set(t);
    }
    std::unique_ptr<TfrmMain> main;
    // The index of the folder whose program is running, or -1 when none is. died, failing and end
    // index the folders by it.
    int running = -1;
    // What the program that died left: the data folder's trees at its death,
    // and the boxes it had shown.
    std::optional<Tree> atDeath;
    int boxesAtDeath = 0;
    // The digest (ProfileMark::Content) of each content the model named
    // that was seen in a folder, to read the records of agreement by.
    std::map<Content, std::string> digests;
    // The writes of a kind that fail now, and every write's path seen.
    Fault fault = Fault::None;
    // Guarded by korzgw.lock, the lock writeSeen takes when appending.
    std::vector<std::pair<std::string, std::string>> writes; // kind, path
    // The fake millisecond clock of the upload wait. It only grows, across programs too.
    std::int64_t waitClock = 0;

    // The constructor hooks the write observer and failure points, prepares korzgw's base data and
    // points each data folder at its own root.
    Life()
    {
        life_ = this;
        fiu_init(0);
        ClientFiles::setWriteSeen(&Life::writeSeen);
        const std::string groupIni = "[COMMON]\r\nFraBpRange=3\r\n";
        const std::string profile = tarOf({{"VQRSETUP.ini", "[Default]\r\nMarker=1\r\n"},
                                           {"Default.ini", "[Default]\r\nWindows=2\r\n"}});
        // korzgw's base data is a gzip of a tar holding errmsg, Group.ini and the default profile
        // as a nested tar.
        korzgw.baseData = gzipped(
            "korz",
            tarOf({{"errmsg", ""}, {"UserProfile.tar.gz", profile}, {"Group.ini", groupIni}}));
        // Records the default profile's digest as a restore would stage it, so a record of
        // agreement naming it can be checked.
        learnArchive(contentOf(defaultProfile()), profile);
        korzgw.bulletin = "00010100 the day\r\n";
        korzgw.onDeath = [this] { died(); };
        setChildWindowClass("TfrmFraTrade", {[] { return new korztest::TestWindow(102); }, {}});
        // Each data folder apart from its program's, as ./run.sh --data-dir keeps it.
        for (korztest::ProgramFolder &f : folder) {
            f.folders.setDataDir(f.root());
            // Copies the program's ini into the data folder, because the data directory is now
            // separate from the program's root.
            writeFileBytes(f.root() + "KORZClient.ini", readFileBytes(f.ini()));
        }
        // Resets the process-wide flag so an earlier system's changes do not carry over.
        ProfileChanged = false;
    }
    // end runs first, while the hooks are still set, so a dead program's folder is put back before
    // they are removed.
    ~Life()
    {
        end();
        ClientFiles::setWriteSeen(nullptr);
        ProfileRestore::SetRenameCall(nullptr);
        setChildWindowClass("TfrmFraTrade", {});
        ProfileChanged = false;
        life_ = nullptr;
    }

    // A static function because setWriteSeen takes a plain function. It appends under the same
    // lock that writesOnTheirRows takes when it swaps the list out.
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
            return {"client/write/Archive/*",
                    "client/write/Download" + data + "DownLoad/UserProfile.tar.gz"};
        case Fault::None:
            break;
        }
        return {};
    }
    // Disables the old fault's points before enabling the new one's, both computed with the
    // current running. If running changed in between, the old folder's points would stay enabled.
    // ENOSPC is passed as libfiu's failure value.
    void failing(Fault f)
    {
        for (const std::string &point : faultPoints(fault, running))
            fiu_disable(point.c_str());
        fault = f;
        for (const std::string &point : faultPoints(fault, running))
            fiu_enable(point.c_str(), ENOSPC, nullptr, 0);
    }

    std::string root(int p) const { return folder[p].root(); }

    // A later sighting of the same content overwrites the digest taken before.
    void learn(const Content &content, const std::string &folder)
    {
        digests[content] = ProfileMark::Content(folder);
    }
    // A copy as korzgw keeps it: its digest as a restore stages it.
    void learnArchive(const Content &content, const std::string &bytes)
    {
        QTemporaryDir out;
        const std::string dir = out.path().toStdString();
        writeFileBytes(dir + "/a.tar", bytes);
        if (ArchiveFiles::Untar(dir + "/a.tar", dir + "/x") > 0)
            learn(content, dir + "/x");
    }

    // The program dies here: its data folder as it is now, every file the
    // client owns in it, is what it leaves.
    void died()
    {
        // Only the first death counts. Later calls keep the first snapshot and box count.
        if (atDeath)
            return;
        // Requires running >= 0. The callers are the rename hook during logIn and korzgw's onDeath
        // while a program runs.
        atDeath = treeOf(root(running));
        // But the lock of the one running instance: a dead program's is
        // stale, which a lock file held by this (living) process is not.
        for (auto it = atDeath->begin(); it != atDeath->end();)
            it = it->first.rfind("config/instance-", 0) == 0 ? atDeath->erase(it) : std::next(it);
        boxesAtDeath = boxes.count();
        korzgw.dead = true; // under korzgw's lock, which every caller holds
    }
    // The program is gone; whatever it did after its death is undone: its
    // data folder is again what it left, file for file.
    void end()
    {
        // With no window, there is no program to end and nothing to put back.
        if (!main)
            return;
        if (main->FixMsg)
            main->DisconnectFix();
        main.reset();
        // Runs the deferred deletions now, so nothing left of the old window writes after the
        // folder is restored.
        korztest::flushDeletes();
        if (atDeath) {
            const QString data = QString::fromStdString(root(running));
            const QDir::Filters all =
                QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
            // Wipes the data folder's top level. Symlinks are removed as links, so their targets
            // are left alone. putTree then rebuilds it exactly from the snapshot.
            for (const QFileInfo &e : QDir(data).entryInfoList(all)) {
                if (e.isDir() && !e.isSymLink())
                    QDir(e.filePath()).removeRecursively();
                else
                    QFile::remove(e.filePath());
            }
            putTree(root(running), *atDeath);
        }
        atDeath.reset();
        running = -1;
        ProfileChanged = false;
        // korzgw's dead flag is read under this lock elsewhere, so it is cleared under it too.
        std::lock_guard<std::mutex> g(korzgw.lock);
        korzgw.dead = false;
    }

    void start(int p)
    {
        // Set before the window is built, so writes and deaths during startup are attributed to
        // this folder.
        running = p;
        // A new program: the last one's end is not this one's.
        Application::setTerminateHandler([this] { ++ends.count; });
        // Writes left from an earlier program would be checked against this folder's rows.
        writes.clear();
        main = std::make_unique<TfrmMain>(folder[p].folders);
        main->LoginSendDelayMs = 0;
        // A window without a message session did not start. The box texts collected here say why.
        if (!main->FixMsg) {
            std::string all;
            for (const auto &b : boxes.shown())
                all += b.request.text.toStdString() + " | ";
            RC_FAIL("the program did not start: " + all);
        }
        main->FixMsg->PInterval = 1;
        // Every connect succeeds with code 0, and the messages then come from korzgw's simulated
        // channel.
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
        // The 5 ms timer wakes WaitForMoreEvents regularly so done is checked again even when no
        // other event arrives.
        QTimer tick;
        tick.start(5);
        while (!done())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }

    TfrmLogin *loginWindow() const
    {
        // Returns the first MDI child that is a login window, or nullptr if none is open.
        for (Form *f : Form::mdiChildren())
            if (auto *l = qobject_cast<TfrmLogin *>(f))
                return l;
        return nullptr;
    }

    void logIn(KorzgwChannels::Download download, KorzgwChannels::Upload defaultUpload,
               Renames renames)
    {
        {
            // korzgw's answers for this login are set under its lock, because its channels read
            // them.
            std::lock_guard<std::mutex> g(korzgw.lock);
            korzgw.download = download;
            korzgw.defaultUpload = defaultUpload;
            korzgw.loggingIn = true;
            korzgw.hostTime = now.toString("HHmmss").toStdString();
        }
        int count = 0;
        // Hooks every rename the profile restore makes. count lives in the mutable lambda and
        // counts only renames made while the program lives.
        ProfileRestore::SetRenameCall([this, renames, count](const std::string &from,
                                                             const std::string &to,
                                                             unsigned flags) mutable {
            // A rename with flags fails with EINVAL when the plan forbids them. It does not
            // advance count.
            if (flags && renames.noExchange) {
                errno = EINVAL;
                return -1;
            }
            // Only the nth rename is chosen. For example, with nth 2 and kind Fails, the first
            // rename happens, the second fails with EIO, and the third happens again.
            const bool failing = !atDeath && ++count == renames.nth;
            if (failing && renames.kind == Renames::Dies) {
                std::lock_guard<std::mutex> g(korzgw.lock);
                died();
            }
            // After a death, every later rename fails, so the dead program moves no folder.
            if (atDeath || (failing && renames.kind == Renames::Fails)) {
                errno = EIO;
                return -1;
            }
            return flags ? ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags)
                         : ::rename(from.c_str(), to.c_str());
        });
        // Opens the login window only if none is open yet. The posted events are sent so the
        // window exists before it is looked up again.
        if (!loginWindow())
            main->MenuItem("mnuLogin")->trigger();
        QCoreApplication::sendPostedEvents();
        TfrmLogin *login = loginWindow();
        // The failure message reports the menu item's text, whether it is enabled and the last box
        // shown.
        if (!login)
            RC_FAIL("no login window: " + main->MenuItem("mnuLogin")->text().toStdString() +
                    (main->Menu().isEnabled("mnuLogin") ? " enabled" : " disabled") + " boxes " +
                    boxes.lastText().toStdString());
        login->cboBrokerID->setEditText(QStringLiteral("0001"));
        login->txtUserID->setText(QString::fromLatin1(User));
        login->txtPassword->setText(QStringLiteral("pass1111"));
        login->cmdLoginClick();
        until([this] { return !main->Connecting(); });
        // Until the login table has named the person and the profile is
        // weighed; a program that died (at the rename that puts a folder
        // back, before its downloads) waits for nothing more.
        until([this] {
            return atDeath || (main->LoginState >= 3 && !main->State.Profile.DefaultUploading());
        });
        // Unhooked so renames outside a login go through unchanged.
        ProfileRestore::SetRenameCall(nullptr);
        std::lock_guard<std::mutex> g(korzgw.lock);
        korzgw.loggingIn = false;
    }

    void planUpload(KorzgwChannels::Upload answer)
    {
        std::lock_guard<std::mutex> g(korzgw.lock);
        korzgw.upload = answer;
    }
    // Answers Yes to the question the logout asks, then triggers the same menu item that logIn
    // uses to log in.
    void logOut(KorzgwChannels::Upload answer)
    {
        planUpload(answer);
        boxes.answer(mrYes);
        main->MenuItem("mnuLogin")->trigger();
        korztest::flushDeletes();
    }
    // Like logOut, but closes the main window. flushDeletes runs the deferred deletions the close
    // leaves.
    void close(KorzgwChannels::Upload answer)
    {
        planUpload(answer);
        boxes.answer(mrYes);
        main->Close();
        korztest::flushDeletes();
    }

    void writeGroupIni(int n)
    {
        // Writes Board.S<n>=1 into the current user's Group.ini through the client's own ini
        // helper.
        WriteAppIni(plixAP->UserDir, "Group.ini", "Board", "S" + std::to_string(n), "1");
    }
    void saveGroup(int n)
    {
        // An open window titled G<n>, so the saved group has a window in it.
        auto *w = new korztest::TestWindow(106, QString("G%1").arg(n));
        w->Show();
        const std::string name = "G" + std::to_string(n);
        // The runner captures name by reference. That is sound only because the old runner is
        // restored before this function returns.
        auto old = TVQRDiaBox::setRunner([&](VQRIniModel &m) {
            m.Activate();
            m.EdFN = name;
            m.BtSSClick();
        });
        main->MenuItem("mnuWinGrp")->trigger();
        TVQRDiaBox::setRunner(old);
        // Deletes the window's frame, and flushDeletes runs the deletions it defers.
        delete w->frame();
        korztest::flushDeletes();
    }
};

// ---------------------------------------------------------------------------
// The comparison after every command.

inline std::string users(const Life &life, int p)
{
    // The folder that holds the user folder, the restore's and old copies, and anything set aside
    // beside them.
    return life.root(p) + "Users/";
}
inline std::string exportsOf(const Life &life, int p)
{
    return life.root(p) + "Exports/" + User + "/";
}

// Turns a glob whose only wildcard is '*' into a regex, escaping regex metacharacters, and
// requires a full match. For example, "a*.ini" becomes "a.*\.ini", which matches "abc.ini" but not
// "abc.inix".
inline bool matches(const std::string &pattern, const std::string &text)
{
    std::string re;
    for (char c : pattern)
        re += c == '*'                           ? std::string(".*")
              : std::strchr("\\^$.|?+()[]{}", c) ? std::string("\\") + c
                                                 : std::string(1, c);
    return std::regex_match(text, std::regex(re));
}

// Every write the program made lies where its kind's row says.
inline void writesOnTheirRows(Life &life, int place)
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
        // A write passes if any row of the same kind matches it, after the row's placeholders are
        // replaced with this folder's real paths.
        for (const ClientFiles::OwnWrite &w : ClientFiles::ownWrites()) {
            if (kind != w.kind)
                continue;
            std::string name = w.name;
            for (const auto &[word, by] : std::vector<std::pair<std::string, std::string>>{
                     {"DATA/", data},
                     {"CONFIG/", config},
                     {"EXPORTS/", data + "Exports/" + User + "/"},
                     {"USER", User}}) {
                // The search resumes after the inserted text, so a replacement that contains a
                // placeholder word is not replaced again.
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

inline std::string showHolds(const std::map<std::string, Holds> &files)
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

// Both sides go into the failure message, file by file, to show the difference.
void same(const std::string &what, const std::map<std::string, Holds> &real,
          const std::map<std::string, Holds> &predicted)
{
    if (real != predicted)
        RC_FAIL(what + ":" + showHolds(real) + "\n  predicted:" + showHolds(predicted));
}

// The real folders, marks, korzgw's copy and boxes against the model.
inline void holds(Life &life, const Model &m, int place, int boxesBefore, int boxesAfter)
{
    {
        std::optional<std::string> kept;
        {
            std::lock_guard<std::mutex> g(life.korzgw.lock);
            kept = life.korzgw.stored;
        }
        // korzgw's copy is learned only when the model holds an intact one, so a damaged copy is
        // never taken as a known content.
        if (kept && m.korzgw.stored && !m.korzgw.damaged)
            life.learnArchive(contentOf(*m.korzgw.stored), *kept);
    }
    for (int p = 0; p < 2; ++p) {
        const Place &pl = m.place[p];
        const std::string name = p ? "B" : "A";
        // Beside the folder: the folder, what a restore left, copies set aside.
        std::set<std::string> entries, predicted;
        for (const QString &e :
             QDir(QString::fromStdString(users(life, p)))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            entries.insert(e.toStdString());
        if (pl.user)
            predicted.insert(User);
        for (const auto &[n, files] : pl.beside)
            predicted.insert(n);
        std::set<std::string> real;
        std::string stagedAt, oldAt;
        // Only the first "dealer1.restore-" or "dealer1.old-" entry is set aside as a copy, and
        // only when the model predicts one. Any other entry stays in real, where it makes the
        // comparison fail.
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
        if (pl.user) {
            same(name + "'s folder", holdsOfFolder(users(life, p) + User), holdsOf(*pl.user));
            // Learned after the comparison, so the digest belongs to content that matched the
            // model.
            life.learn(contentOf(*pl.user), users(life, p) + User);
        }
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
        for (const auto &[n, files] : pl.exports) {
            same(name + ": Exports/" + n, holdsOfFolder(exportsOf(life, p) + n), holdsOf(files));
            life.learn(contentOf(files), exportsOf(life, p) + n);
        }
        // The marks.
        const std::string up = life.root(p) + "UpLoad/" + User;
        // The marks are files under UpLoad/ named after the user: ".changed" if changed, ".synced"
        // for the record of agreement, and ".person" for the owner.
        const bool marked = QFileInfo::exists(QString::fromStdString(up + ".changed"));
        if (marked != pl.marked)
            RC_FAIL(name + (marked ? " is marked changed, predicted not"
                                   : " is not marked changed, predicted marked"));
        const bool recorded = QFileInfo::exists(QString::fromStdString(up + ".synced"));
        if (recorded != pl.record.has_value())
            RC_FAIL(name + (recorded ? " has a record of agreement, predicted none"
                                     : " has no record of agreement, predicted one"));
        if (recorded) {
            const std::string text = readFileBytes(up + ".synced");
            // A record whose last 64 characters equal NoHostCopy says korzgw holds no copy.
            const bool none =
                text.size() > 64 && text.substr(text.size() - 64) == ProfileMark::NoHostCopy;
            if (none != !pl.record->host)
                RC_FAIL(name + "'s record " +
                        (none ? "says korzgw holds none" : "names korzgw's copy") +
                        ", predicted the other");
            // The contents it names, where the model's were seen.
            const size_t end = text.find('\n');
            const std::string folderLine = text.substr(0, end);
            // The first line is the folder's digest. The host digest is the 64 characters after
            // it, or the whole text when there is no newline.
            const std::string hostLine =
                end == std::string::npos ? folderLine : text.substr(end + 1, 64);
            const auto seen = life.digests.find(pl.record->folder);
            // A digest is checked only if that content was seen and learned earlier. An unseen
            // content is not checked.
            if (seen != life.digests.end() && seen->second != folderLine)
                RC_FAIL(name + "'s record names another content of the folder than predicted");
            if (pl.record->host) {
                const auto host = life.digests.find(*pl.record->host);
                if (host != life.digests.end() && host->second != hostLine)
                    RC_FAIL(name + "'s record names another copy of korzgw's than predicted");
            }
        }
        // Whose folder it is.
        const std::string person = up + ".person";
        const bool named = QFileInfo::exists(QString::fromStdString(person));
        if (named != pl.worker.has_value())
            RC_FAIL(name + (named ? " records a person, predicted none"
                                  : " records no person, predicted one"));
        // The person file holds the worker's number from korzgw's list, followed by a newline.
        if (named && readFileBytes(person) != m.korzgw.numbers[size_t(*pl.worker)] + "\n")
            RC_FAIL(name + " records the person " + readFileBytes(person) + ", predicted " +
                    m.korzgw.numbers[size_t(*pl.worker)]);
    }
    // korzgw's stored copy.
    std::optional<std::string> stored;
    {
        std::lock_guard<std::mutex> g(life.korzgw.lock);
        stored = life.korzgw.stored;
    }
    if (bool(stored) != bool(m.korzgw.stored))
        RC_FAIL(std::string("korzgw ") +
                (stored ? "holds a copy, predicted none" : "holds none, predicted a copy"));
    if (stored && !m.korzgw.damaged)
        same("korzgw's copy", holdsOfArchive(*stored), holdsOf(*m.korzgw.stored));
    // The boxes of the command (the questions it answered aside).
    std::vector<std::string> shown;
    // Only the boxes this command showed, between the two counts. Boxes answered by the script are
    // skipped.
    for (int i = boxesBefore; i < boxesAfter; ++i) {
        const auto &b = life.boxes.shown()[size_t(i)];
        if (!b.scripted)
            shown.push_back(toBig5(b.request.text));
    }
    // The boxes must match the prediction one to one and in order. Each must contain the predicted
    // words in Big5 and, when a path is given, the running folder's root joined with it. A shown
    // box with place < 0 fails.
    bool told = shown.size() == m.told.size();
    for (size_t i = 0; told && i < shown.size(); ++i)
        told = shown[i].find(big5(m.told[i].words.c_str())) != std::string::npos && place >= 0 &&
               (m.told[i].path.empty() ||
                shown[i].find(life.root(place) + m.told[i].path) != std::string::npos);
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

} // namespace profilelife
