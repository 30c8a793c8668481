#pragma once
// Test windows standing in for the desks' windows, and an MDI area to hold them.
#include "core/main/ChildFormRoles.h"
#include "platform/WindowMessages.h"
#include "platform/widgets/Form.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korztest
{

// A child window that records what the main window sends it and closes by
// the rules the desks' windows follow.
class TestWindow : public korz::Form
{
  public:
    explicit TestWindow(int tag, const QString &caption = {}) : Form(Style::MDIChild)
    {
        setTag(tag);
        setCaption(caption.isEmpty() ? QString("W%1").arg(tag) : caption);
        resize(200, 120);
    }
    std::vector<std::pair<int, std::string>> dispatched; // wParam, text
    bool freeOnClose = true;
    int closes = 0;

    std::intptr_t handleMessage(const korz::WindowMessage &m) override
    {
        if (m.msg == korz::WM_DISPATCHDATA)
            dispatched.emplace_back(int(m.wParam), m.text);
        return Form::handleMessage(m);
    }

  protected:
    void FormClose(CloseAction &a) override
    {
        ++closes;
        if (freeOnClose)
            a = CloseAction::Free;
    }
};

// A quote window: minimised instead of closed unless the main window prepared it.
class TestQuoteWindow : public TestWindow, public korz::QuoteFormClose
{
  public:
    using TestWindow::TestWindow;
    bool prepared = false;
    int prepares = 0;
    void PrepareClose() override
    {
        ++prepares;
        setWindowState(State::Normal);
        prepared = true;
    }

  protected:
    void FormClose(CloseAction &a) override
    {
        ++closes;
        a = prepared ? CloseAction::Free : CloseAction::Minimize;
    }
};

class TestPublicQuoteWindow : public TestWindow, public korz::PublicQuoteContent
{
  public:
    TestPublicQuoteWindow() : TestWindow(209, QString::fromUtf8("利率交換(3M) - 公開報價")) {}
    int cleans = 0;
    void CleanFormContent() override { ++cleans; }
};

inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class MdiFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        area = new QMdiArea;
        area->resize(1000, 700);
        area->show();
        korz::Form::setMdiArea(area);
    }
    void TearDown() override
    {
        for (korz::Form *f : korz::Form::mdiChildren())
            delete f->frame();
        korz::Form::setMdiArea(nullptr);
        delete area;
        flushDeletes();
    }
    template <class W, class... A> W *open(A &&...args)
    {
        auto *w = new W(std::forward<A>(args)...);
        w->Show();
        return w;
    }
    QMdiArea *area = nullptr;
};

} // namespace korztest
