/*
 * Answers the login question from a function installed by setDeskLoggedIn when one is set;
 * otherwise it reads the main window's LoggedIn flag, and is false when there is no main window.
 */
#include "desks/common/frame/DeskLogin.h"

#include "core/main/TfrmMain.h"

namespace korz
{
namespace
{
std::function<bool()> &source()
{
    static std::function<bool()> s;
    return s;
}
} // namespace

bool DeskLoggedIn()
{
    if (source())
        return source()();
    auto *main = dynamic_cast<TfrmMain *>(Form::mainForm());
    return main && main->LoggedIn;
}

void setDeskLoggedIn(std::function<bool()> s)
{
    source() = std::move(s);
}

} // namespace korz
