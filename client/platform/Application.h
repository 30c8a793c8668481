#pragma once
// The program's end, as the class library's Application.Terminate: the flag
// tells handlers that run meanwhile that the program is ending; the event loop
// ends once the current event is handled. Tests replace the ending itself.
#include <QString>
#include <functional>

namespace korz
{

class Application
{
  public:
    static void Terminate();
    static bool Terminated();
    // Replaces what Terminate does after setting the flag (default: quit the
    // event loop); an empty handler restores the default. Also clears the flag.
    static void setTerminateHandler(std::function<void()> handler);

    // The application's title: the caption of message boxes that name none.
    // Kept here rather than as Qt's application display name, which Qt on
    // Linux appends to every window's caption.
    static void setTitle(const QString &title);
    static QString Title();
};

} // namespace korz
