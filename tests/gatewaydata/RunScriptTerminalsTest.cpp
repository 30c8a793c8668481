// scripts/terminals.sh, with which ./run.sh gives each client a sample
// terminal of korzgw: clients started at the same moment, before anyone has
// logged in, take different terminals whatever data folders they keep, as
// long as they run. Two `./run.sh --another-client --data-dir ...` started
// two seconds apart both took KORZT02 (their locks lay in their own
// folders), and the second login failed with "FIX 無法連線：非法 IP".
#include "RefusingPort.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <fcntl.h>

#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{

// A client of ./run.sh taking its terminal the script's way, and holding it
// until it is stopped.
class ScriptClient
{
  public:
    struct Start {
        bool first = false;        // the first ./run.sh, which starts korzgw
        std::string dataDir;       // --data-dir; empty: none
        std::string terminal;      // KORZ_TERMINAL; empty: none
        std::string port = "4388"; // korzgw's control port (a name here)
        bool stops = false;        // ends before the next client starts
        std::string msgPort = "";  // korzgw's message port; empty: a free one
    };

    ScriptClient(const Start &s, const std::string &firstDir, const std::string &portTag,
                 const std::string &users)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CONTROL_PORT", QString::fromStdString(portTag + s.port));
        // Ports nobody listens on, held while the client lives: no other
        // test takes them meanwhile.
        env.insert("MSG_PORT",
                   QString::fromStdString(s.msgPort.empty() ? std::to_string(msgPort_.port())
                                                            : s.msgPort));
        env.insert("FILE_PORT", QString::number(filePort_.port()));
        env.insert("USERS", QString::fromStdString(users));
        env.insert("GIVEN_DIR", QString::fromStdString(s.dataDir));
        env.insert("DATA_DIR",
                   QString::fromStdString(s.first && !s.dataDir.empty() ? s.dataDir : firstDir));
        env.remove("KORZ_TERMINAL");
        if (!s.terminal.empty())
            env.insert("KORZ_TERMINAL", QString::fromStdString(s.terminal));
        process_.setProcessEnvironment(env);
        // The first ./run.sh asks first whether it may begin at all.
        const QString take =
            s.first ? "first_start_free && take_first_terminal" : "take_another_terminal";
        process_.start("bash",
                       {"-c", ". \"$1\" && " + take + " || exit 3; echo \"$TERMINAL\"; read -r _",
                        "bash", QString(KORZ_SOURCE_DIR) + "/scripts/terminals.sh"});
    }
    ~ScriptClient() { stop(); }

    // The terminal taken; empty when refused (why: error()).
    std::string terminal()
    {
        while (!process_.canReadLine() && process_.state() != QProcess::NotRunning)
            process_.waitForReadyRead(5000);
        if (!process_.canReadLine())
            return "";
        return process_.readLine().trimmed().toStdString();
    }
    std::string error() { return process_.readAllStandardError().toStdString(); }
    void stop()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(1000);
    }

  private:
    korztest::RefusingPort msgPort_, filePort_;
    QProcess process_;
};

TEST(RunScriptTerminals, ClientsStartedTogetherTakeDifferentTerminalsWhateverTheirFolders)
{
    QTemporaryDir tmp;
    const std::string root = tmp.path().toStdString();
    const std::string first = root + "/KORZClient";
    const std::string a = root + "/a", b = root + "/b";
    // Lock names of this run only: the locks are the machine's.
    const std::string portTag = "test" + std::to_string(getpid()) + "-";
    using Start = ScriptClient::Start;
    // ./run.sh --another-client, with --data-dir DIR, KORZ_TERMINAL and the
    // control port as given.
    const auto another = [](std::string dir, std::string terminal = "", std::string port = "4388",
                            bool stops = false) {
        return Start{false, std::move(dir), std::move(terminal), std::move(port), stops};
    };
    // The first ./run.sh.
    const auto firstRun = [](std::string terminal, std::string dir = "", std::string msgPort = "") {
        return Start{true, std::move(dir), std::move(terminal), "4388", false, std::move(msgPort)};
    };
    // A client keeps the folder kept/ (its KORZClient.lock held), and
    // something listens on a port, as another ./run.sh's client and korzgw.
    const std::string kept = root + "/kept";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(kept)));
    korztest::writeFileBytes(kept + "/KORZClient.lock", "4242\n");
    const int keeper = ::open((kept + "/KORZClient.lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(keeper, LOCK_EX), 0);
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof at;
    ASSERT_EQ(::bind(listener, (sockaddr *)&at, sizeof at), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    ASSERT_EQ(::getsockname(listener, (sockaddr *)&at, &len), 0);
    const std::string taken = std::to_string(ntohs(at.sin_port));
    // What the first ./run.sh's refusals say: the way beside the running one.
    const char *const beside = "./run.sh --another-client";
    struct Case {
        const char *what;
        const char *users; // korzgw's answer to "users"
        std::vector<Start> clients;
        std::vector<std::string> taken; // "" refused
        std::string said = "";          // what a refusal says, among its words
    };
    const Case cases[] = {
        {"two clients with folders of their own",
         "OK",
         {another(a), another(b)},
         {"KORZT02", "KORZT03"}},
        {"two clients beside the first client's folder",
         "OK",
         {another(""), another("")},
         {"KORZT02", "KORZT03"}},
        {"a third client finds none",
         "OK",
         {another(a), another(b), another(root + "/c")},
         {"KORZT02", "KORZT03", ""}},
        {"KORZT02 chosen while another client holds it",
         "OK",
         {another(a), another(b, "KORZT02")},
         {"KORZT02", ""}},
        {"KORZT03 chosen, the next takes KORZT02",
         "OK",
         {another(a, "KORZT03"), another(b)},
         {"KORZT03", "KORZT02"}},
        {"the first ./run.sh on KORZT02",
         "OK",
         {firstRun("KORZT02"), another(a)},
         {"KORZT02", "KORZT03"}},
        {"the first ./run.sh on KORZT01",
         "OK",
         {firstRun(""), another(a), another("", "KORZT01")},
         {"KORZT01", "KORZT02", ""}},
        {"someone logged in on KORZT021 elsewhere",
         "OK dealer2=KORZT021",
         {another(a)},
         {"KORZT03"}},
        {"clients of two korzgw",
         "OK",
         {another(a, "", "4388"), another(b, "", "5388")},
         {"KORZT02", "KORZT02"}},
        {"a client that ended frees its terminal",
         "OK",
         {another(a, "", "4388", true), another(b)},
         {"KORZT02", "KORZT02"}},
        {"one folder for two clients", "OK", {another(a), another(a)}, {"KORZT02", ""}},
        // Another terminal for a second first ./run.sh would meet the first's
        // korzgw ports: it is told the way beside it.
        {"a second first ./run.sh", "OK", {firstRun(""), firstRun("")}, {"KORZT01", ""}, beside},
        {"a first ./run.sh in a folder a running client keeps",
         "OK",
         {firstRun("KORZT02", kept)},
         {""},
         "The data folder " + kept + " is in use by a running KORZClient (process 4242)."},
        {"a second dealer in a folder a running client keeps", "OK", {another(kept)}, {""}},
        {"a first ./run.sh whose korzgw port is taken",
         "OK",
         {firstRun("KORZT03", "", taken)},
         {""},
         "Port " + taken + " of 127.0.0.1 is in use"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.clients.size(), c.taken.size());
        std::vector<std::unique_ptr<ScriptClient>> running;
        for (size_t i = 0; i < c.clients.size(); ++i) {
            running.push_back(
                std::make_unique<ScriptClient>(c.clients[i], first, portTag, c.users));
            const std::string taken = running.back()->terminal();
            const std::string error = running.back()->error();
            EXPECT_EQ(taken, c.taken[i]) << "client " << i + 1 << ": " << error;
            if (c.taken[i].empty())
                EXPECT_FALSE(error.empty()) << "client " << i + 1 << " refused without a word";
            if (c.taken[i].empty() && c.clients[i].first) {
                EXPECT_NE(error.find(c.said), std::string::npos) << error;
                EXPECT_NE(error.find(beside), std::string::npos) << error;
                EXPECT_EQ(error.find("choose another KORZ_TERMINAL"), std::string::npos) << error;
            }
            if (c.clients[i].stops)
                running.back()->stop();
        }
    }
    for (const QString &lock : QDir("/tmp").entryList(
             {QString::fromStdString("korzgw-terminal-*-" + portTag + "*")}, QDir::Files))
        QFile::remove("/tmp/" + lock);
    // The folder a running client keeps is left as it was.
    EXPECT_EQ(QDir(QString::fromStdString(kept)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"KORZClient.lock"});
    ::close(keeper);
    ::close(listener);
}

// A start refused after it made its folders (korzgw did not start) takes them
// away with what it wrote into them; a folder that was there keeps its own
// files. Following the old advice ("choose another KORZ_TERMINAL") ended in
// "Address already in use" and left the new folder with an ini file, the
// sample firms and korzgw's folder in it.
TEST(RunScriptTerminals, ARefusedStartLeavesNothingItMade)
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    ASSERT_TRUE(QDir().mkpath(root + "/old"));
    korztest::writeFileBytes((root + "/old/KORZClient.ini").toStdString(), "[COMMON]\r\n");
    QProcess script;
    script.start("bash", {"-c",
                          ". \"$1\" || exit 3; "
                          "for d in \"$2/new/deeper\" \"$2/old\"; do "
                          "  make_dir \"$d/korzgw\" && echo x > \"$d/KORZClient.ini\" && "
                          "  echo x > \"$d/korzgw/ready\" && discard_made_dirs; "
                          "done",
                          "bash", QString(KORZ_SOURCE_DIR) + "/scripts/terminals.sh", root});
    ASSERT_TRUE(script.waitForFinished(10000));
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"old"});
    EXPECT_EQ(QDir(root + "/old").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"KORZClient.ini"});
}

// The client ./run.sh starts holds none of the script's locks: the script
// holds them while the client runs, and what the client starts to outlive it
// (the spreadsheet a dealer opened an export with) held the terminal until
// it closed, so the next ./run.sh found the terminal taken.
TEST(RunScriptTerminals, TheClientHoldsNoneOfTheScriptsLocks)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/a";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString port = QString("test%1-locks").arg(getpid());
    env.insert("CONTROL_PORT", port);
    QProcess script;
    script.setProcessEnvironment(env);
    // The script's own lock on the korzgw's clients (8) beside the two.
    script.start("bash", {"-c",
                          ". \"$1\" && hold_terminal KORZT02 && hold_data_dir \"$2\" || exit 3; "
                          "exec 8>>\"$2/clients.lock\"; "
                          "without_locks sh -c 'ls /proc/$$/fd | sort -n | tr \"\\n\" \" \"'; "
                          "echo; ls /proc/$$/fd | sort -n | tr \"\\n\" \" \"",
                          "bash", QString(KORZ_SOURCE_DIR) + "/scripts/terminals.sh", dir});
    ASSERT_TRUE(script.waitForFinished(10000));
    const QStringList lines = QString::fromUtf8(script.readAllStandardOutput()).split('\n');
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    ASSERT_GE(lines.size(), 2);
    const QStringList client = lines[0].split(' ', Qt::SkipEmptyParts);
    const QStringList shell = lines[1].split(' ', Qt::SkipEmptyParts);
    EXPECT_TRUE(client.contains("1")) << "the client did not run";
    for (const QString fd : {"7", "8", "9"}) {
        EXPECT_FALSE(client.contains(fd)) << "the client holds " << fd.toStdString();
        EXPECT_TRUE(shell.contains(fd)) << "the script let go of " << fd.toStdString();
    }
    QFile::remove("/tmp/korzgw-terminal-" + QString::number(getuid()) + "-" + port +
                  "-KORZT02.lock");
}

} // namespace
