#pragma once
// The client's environment: its folders, the session date, the settings the
// main window reads at start, the dealer names, the error texts and the window
// registry's list. One instance, plixAP, lives from the main window's creation
// to its close. Texts are Big5 bytes; folders end with "/".
#include "core/objects/FormRegistry.h"
#include "core/session/FixIniSection.h"

#include <string>
#include <vector>

namespace korz
{

class AppFolders;

class TplixAP
{
  public:
    // Sets the base folder from the process's folders and creates the folders.
    TplixAP();
    explicit TplixAP(const AppFolders &folders);
    ~TplixAP();
    TplixAP(const TplixAP &) = delete;
    TplixAP &operator=(const TplixAP &) = delete;

    // The folders. The base folder is the parent of the program's folder, or
    // the data folder itself when one was given (--data-dir, KORZ_HOME).
    std::string GetExeDir() const { return exeDir_; }
    std::string GetDownLoadDir() const { return BaseDir + "DownLoad/"; }
    std::string GetUpLoadDir() const { return BaseDir + "UpLoad/"; }
    std::string GetLogDir() const { return BaseDir + "Log/"; }
    std::string GetReportsDir() const { return BaseDir + "Reports/"; }
    std::string GetSystemDataDir() const { return BaseDir + "SystemData/"; }
    std::string GetUsersDir() const { return BaseDir + "Users/"; }
    // The dealer's folder for the files he saves (boards, exports, prints,
    // the log): "Exports/" and the user folder's name, so that one dealer's
    // files stay apart from another's, kept out of the user folder, whose
    // files travel as the profile archive at every logout and login
    // ("Exports/" itself while nobody logged in). Every file dialog starts
    // there (setFileDialogFolder, set with the user folder).
    std::string GetExportsDir() const;
    // A folder's own name, without the folders above it ("dealer1" of
    // ".../Users/dealer1/").
    static std::string FolderName(std::string folder);
    // False once a folder could not be created (the error box was shown).
    bool foldersReady() const { return foldersReady_; }

    // Dealer list: each line code (bytes 1-4), name (bytes 5-20). A missing
    // file leaves the list as it was.
    void LoadBrokerList(const std::string &fileName);
    // The dealer's name; the code itself when it is not listed; "****" for "XXXX".
    std::string GetBrokerName(const std::string &code) const;

    // Error texts: the file's key=text lines plus the built-in rows, sorted.
    // A missing or unreadable file keeps only the built-in rows and gives false.
    bool LoadErrMsg(const std::string &fileName);
    // The text for FunCode + ErrorCode, else for ErrorCode alone, else the two
    // codes themselves.
    std::string GetErrMsg(const std::string &funCode, const std::string &errorCode) const;

    // The message name of a record for the log ("FQ01", "L02"); "XXX" for a
    // record of 15 bytes or fewer or of an unknown class.
    static std::string GetMsgName(const std::string &rec);

    std::vector<std::string> ErrMsgList; // key=text, sorted
    std::vector<std::string> BrokerList; // code=name, sorted
    std::string BaseDir;
    std::string UserDir; // set at login
    std::string Today;   // "yyyymmdd" of the client clock
    // The names by which the desk windows know these two.
    std::string &UserFolder = UserDir;
    std::string &TodayText = Today;

    // UserDir := the logged-in user's folder (UserData's GetUserDir); the
    // file dialogs start in his folder for files from now on.
    void SetUserDir();

    // The client's version as the login record carries it ("02100": 2.10).
    static constexpr const char *ClientVersion = "02100";

    // Settings the main window reads at start.
    std::string TimeOut;             // decimal seconds
    std::string FileChannelInterval; // decimal milliseconds
    std::string SoundFile;
    std::string Version;
    bool SingleInstance = false;
    std::string InstanceTitle;

    // The window registry: FormList with its FormKeyCounter.
    TFormList FormList;

  private:
    void createFolders();

    std::string exeDir_;
    bool foldersReady_ = true;
};

// The FIX connection settings that the login fills and reads, and the name of
// the current window group: process-wide, empty at start, cleared at the end.
extern FixConnectionSettings FixSettings;
extern std::string CurrentGroupName;

extern TplixAP *plixAP;

} // namespace korz
