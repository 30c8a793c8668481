#pragma once
// The spreadsheet program that opens a saved CSV file (the Windows program
// asked the shell to "open" it with "Excel"): a configurable command, the
// program's ini [COMMON] SpreadsheetCommand, by default xdg-open. The command
// is split into a program and its arguments and started without a shell, the
// file's path as its last argument. A folder is shown with xdg-open (Debian
// package xdg-utils) the same way. What an opener prints goes nowhere, as
// with the shell's "open". Tests install launchers of their own.
//
// An opener that starts may still fail: xdg-open exits 3 when nothing can
// open the file. Its exit is awaited off the user-interface thread, and a
// non-zero status is reported on the user-interface thread.
#include <functional>
#include <string>

namespace korz
{

// A started opener ended with this status (not 0; 128 + the signal when a
// signal ended it).
using OpenerFailed = std::function<void(int status)>;
using SpreadsheetLauncher = std::function<bool(const std::string &path, OpenerFailed failed)>;
// Replaces the launcher (empty: the configured command); returns the old one.
SpreadsheetLauncher setSpreadsheetLauncher(SpreadsheetLauncher launcher);
// Starts the program on the file; false when it could not be started. When
// it started and later fails, failed runs (from the event loop).
bool OpenInSpreadsheet(const std::string &path, OpenerFailed failed = {});
// The command that OpenInSpreadsheet starts, as configured.
std::string SpreadsheetCommand();

// Replaces the folder launcher (empty: xdg-open); returns the old one.
SpreadsheetLauncher setFolderLauncher(SpreadsheetLauncher launcher);
// Shows the folder in the desktop's file manager; false when the opener
// could not be started; failed as for OpenInSpreadsheet.
bool OpenFolder(const std::string &folder, OpenerFailed failed = {});
// The program OpenFolder starts.
const char *FolderCommand();

// The file is held by another program: it cannot be opened for reading and
// writing, or an office program's lock file (".~lock.NAME#") lies beside it.
bool IsFileInUse(const std::string &path);

} // namespace korz
