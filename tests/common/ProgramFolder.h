#pragma once
// A temporary program folder for the main window: the program path, the
// record-layout profile and the library file beside it, its own per-user
// folder, and a main window that tests can start and end.
#include "TestFiles.h"
#include "core/main/TfrmMain.h"
#include "core/objects/TplixAP.h"
#include "core/session/FileConnection.h"
#include "core/session/MsgConnection.h"
#include "platform/AppFolders.h"
#include "platform/Application.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace korztest
{

class ProgramFolder
{
  public:
    ProgramFolder()
    {
        QDir().mkpath(QString::fromStdString(bin()));
        folders.setProgramPath(bin() + "KORZClient");
        folders.setConfigDir(root() + "config/");
        writeFileBytes(bin() + "ziravor.ini",
                       readFileBytes(std::string(KORZ_SOURCE_DIR) + "/data/ziravor.ini"));
        writeFileBytes(bin() + "libdllkorzclir.so", "");
        writeFileBytes(ini(), "[FIX]\r\nmsgSenderID=KORZT011\r\nfileSenderID=KORZT013\r\n"
                              "msgHost=127.0.0.1\r\n");
    }
    std::string root() const { return dir.path().toStdString() + "/"; }
    std::string bin() const { return root() + "bin/"; }
    std::string ini() const { return bin() + "KORZClient.ini"; }

    QTemporaryDir dir;
    korz::AppFolders folders;
};

// Ends of the program are counted instead of ending the test run.
class TerminateCounter
{
  public:
    TerminateCounter()
    {
        korz::Application::setTerminateHandler([this] { ++count; });
    }
    ~TerminateCounter() { korz::Application::setTerminateHandler({}); }
    int count = 0;
};

// A message channel that takes every line and never answers.
class QuietMsgConnection : public korz::MsgConnection
{
  public:
    int send(const std::string &name, const std::string &line) override
    {
        std::lock_guard<std::mutex> l(m);
        sent.emplace_back(name, line);
        return 0;
    }
    int recv(int, std::string &out) override
    {
        out.clear();
        return 0;
    }
    int disconnect() override
    {
        std::lock_guard<std::mutex> l(m);
        ++disconnects;
        return 0;
    }
    std::vector<std::pair<std::string, std::string>> sentLines()
    {
        std::lock_guard<std::mutex> l(m);
        return sent;
    }
    std::mutex m;
    std::vector<std::pair<std::string, std::string>> sent;
    int disconnects = 0;
};

class QuietFileConnection : public korz::FileConnection
{
  public:
    int send(const std::string &, const std::string &) override { return 0; }
    int recv(int, std::string &out) override
    {
        out.clear();
        return 0;
    }
    int disconnect() override { return 0; }
};

} // namespace korztest
