/*
 * Keeps the ending flag, the replaceable ending handler and the title in file-local state.
 * Terminate sets the flag before it calls the handler or quits, so code the handler runs already
 * sees Terminated() as true.
 */
#include "platform/Application.h"

#include <QCoreApplication>

namespace korz
{
namespace
{
bool g_terminated = false;
std::function<void()> g_handler;
QString &title()
{
    static QString t;
    return t;
}
} // namespace

void Application::Terminate()
{
    g_terminated = true;
    if (g_handler)
        g_handler();
    else
        QCoreApplication::quit();
}

bool Application::Terminated()
{
    return g_terminated;
}

void Application::setTerminateHandler(std::function<void()> handler)
{
    g_handler = std::move(handler);
    g_terminated = false;
}

void Application::setTitle(const QString &t)
{
    title() = t;
}

QString Application::Title()
{
    return title();
}

} // namespace korz
