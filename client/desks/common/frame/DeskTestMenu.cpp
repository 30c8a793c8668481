/*
 * Answers whether the test menu is enabled. A function installed by setDeskTestMenuEnabled wins
 * when set; otherwise the main window's menu is asked whether mnuHelp is enabled, and the answer
 * is false without a main window.
 */
#include "desks/common/frame/DeskTestMenu.h"

#include "core/main/MainMenu.h"
#include "core/main/TfrmMain.h"

namespace korz
{
namespace
{
std::function<bool()> &testMenuSource()
{
    static std::function<bool()> s;
    return s;
}
} // namespace

bool DeskTestMenuEnabled()
{
    if (testMenuSource())
        return testMenuSource()();
    auto *main = dynamic_cast<TfrmMain *>(Form::mainForm());
    return main && main->Menu().isEnabled("mnuHelp");
}

void setDeskTestMenuEnabled(std::function<bool()> s)
{
    testMenuSource() = std::move(s);
}

} // namespace korz
