#pragma once
// The real main window at korzgw for a whole session, login to logout: the
// FRA trade window the login opens stands in as a test window, and the
// profile's changed flag, a global, does not outlive the case.
#include "../core/main/MainWinTestSupport.h"
#include "MainWindowLogin.h"
#include "core/main/ChildWindowTable.h"
#include "core/profile/ProfileMark.h"

namespace korztest
{

class SessionAtGateway : public MainWindowAtGateway
{
  protected:
    void SetUp() override
    {
        MainWindowAtGateway::SetUp();
        korz::setChildWindowClass("TfrmFraTrade", {[] { return new TestWindow(102); }, {}});
    }
    void TearDown() override
    {
        korz::setChildWindowClass("TfrmFraTrade", {});
        MainWindowAtGateway::TearDown();
        korz::ProfileChanged = false;
    }
};

} // namespace korztest
