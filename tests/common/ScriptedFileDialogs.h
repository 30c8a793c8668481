#pragma once
// Answers every file dialog while it lives, in order, with the paths queued
// (a dialog beyond them is cancelled), and records what each one asked.
//
//   ScriptedFileDialogs dialogs;
//   dialogs.answer(dir.filePath("board.csv"));
//   board->btnSave->click();
//   EXPECT_EQ(dialogs.asked().at(0).folder, plixAP->GetExportsDir());
#include "platform/FileDialog.h"

#include <deque>
#include <vector>

namespace korz
{

class ScriptedFileDialogs
{
  public:
    ScriptedFileDialogs()
    {
        previous_ = setFileDialogHandler([this](const FileDialogRequest &req) {
            asked_.push_back(req);
            if (answers_.empty())
                return QString();
            const QString path = answers_.front();
            answers_.pop_front();
            return path;
        });
    }
    ~ScriptedFileDialogs() { setFileDialogHandler(previous_); }
    ScriptedFileDialogs(const ScriptedFileDialogs &) = delete;
    ScriptedFileDialogs &operator=(const ScriptedFileDialogs &) = delete;

    // Queues the path the next dialog gives back (empty: cancelled).
    ScriptedFileDialogs &answer(const QString &path)
    {
        answers_.push_back(path);
        return *this;
    }
    const std::vector<FileDialogRequest> &asked() const { return asked_; }

  private:
    std::deque<QString> answers_;
    std::vector<FileDialogRequest> asked_;
    FileDialogHandler previous_;
};

} // namespace korz
