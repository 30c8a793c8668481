#pragma once
// The window-group dialog as a component: set the mode and the index file,
// run Execute, get the chosen group file path (empty: nothing chosen).
#include "core/windows/VQRIniModel.h"

#include <functional>
#include <string>

namespace korz
{

class TVQRDiaBox
{
  public:
    TActionMode ActionMode = TActionMode::aOpen;
    std::string iniFileName;
    std::string iniFilePath; // ending with "/"
    std::string AppName;
    std::string UserName;

    // After a run: the user name used and the name as typed.
    std::string LastUserName;
    std::string TypedName;

    std::string Execute();
    // After a save run, once the caller wrote the group whole at the path
    // Execute gave: the index names it (VQRIniModel::CommitSave).
    bool CommitSave() { return model_.CommitSave(); }

    // Runs the dialog on a prepared model; by default the modal TVQRINIFORM.
    // Tests put their own user here.
    using Runner = std::function<void(VQRIniModel &)>;
    static Runner setRunner(Runner runner);

  private:
    VQRIniModel model_; // of the last run
};

} // namespace korz
