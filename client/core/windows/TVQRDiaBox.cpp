/*
 * Execute copies the component's settings into a fresh model, hands it to the installed runner or
 * to the modal form, and then reads the user names and the chosen path back from it.
 */
#include "core/windows/TVQRDiaBox.h"

#include "core/windows/TVQRINIFORM.h"

#include <utility>

namespace korz
{
namespace
{

void runModal(VQRIniModel &model)
{
    TVQRINIFORM form(model);
    form.Run();
}

TVQRDiaBox::Runner g_runner;

} // namespace

TVQRDiaBox::Runner TVQRDiaBox::setRunner(Runner runner)
{
    return std::exchange(g_runner, std::move(runner));
}

std::string TVQRDiaBox::Execute()
{
    // The model is reset on each run and kept as a member, so CommitSave acts on the last run.
    model_ = VQRIniModel();
    VQRIniModel &model = model_;
    model.ActionMode = ActionMode;
    model.iniFileName = iniFileName;
    model.iniFilePath = iniFilePath;
    model.AppName = AppName;
    model.UserName = UserName;
    if (g_runner)
        g_runner(model);
    else
        runModal(model);
    LastUserName = model.UserName;
    TypedName = model.EdFN;
    // A path is returned only when the model reports Closed; otherwise the result is empty.
    return model.Closed() ? model.ResultPath() : std::string();
}

} // namespace korz
