#pragma once
// Window handles and window messages. A handle is an integer id of a live
// receiver; ids are never reused, so a message to a closed window finds nothing
// instead of reaching a newer window. SendMessage calls the receiver at once,
// PostMessage queues the message behind everything already queued on the
// user-interface thread. Texts are copied: the sender's buffer may go right away.
#include <cstdint>
#include <string>

namespace korz
{

using WindowHandle = std::intptr_t; // 0: no window

struct WindowMessage {
    unsigned msg = 0;
    std::intptr_t wParam = 0;
    std::intptr_t lParam = 0; // the integer lParam; 0 when a text is carried
    bool hasText = false;
    std::string text; // the copied text lParam (Big5 bytes)
};

// Anything that receives window messages: forms and the session components'
// hidden windows. The handle lives from construction until releaseHandle() or
// destruction; a derived class that must stop receiving before its own
// destructor runs calls releaseHandle() first.
class MessageReceiver
{
  public:
    MessageReceiver();
    virtual ~MessageReceiver();
    MessageReceiver(const MessageReceiver &) = delete;
    MessageReceiver &operator=(const MessageReceiver &) = delete;

    WindowHandle Handle() const { return handle_; }
    void releaseHandle();

    // Called on the user-interface thread only. The result is SendMessage's.
    virtual std::intptr_t handleMessage(const WindowMessage &m) = 0;

  private:
    WindowHandle handle_ = 0;
};

// True while the handle belongs to a live receiver.
bool IsWindow(WindowHandle h);

// Direct call on the user-interface thread. 0 when the window is gone (or on a
// call from another thread, which is refused). An exception of the receiver is
// logged at level 1 and gives 0: it never reaches the sender's event loop.
std::intptr_t SendMessage(WindowHandle h, unsigned msg, std::intptr_t wParam = 0,
                          std::intptr_t lParam = 0);
std::intptr_t SendMessage(WindowHandle h, unsigned msg, std::intptr_t wParam,
                          const std::string &text);

// Queued delivery on the user-interface thread; callable from any thread.
// False when the window is already gone. A message whose window closes before
// it is delivered is dropped.
bool PostMessage(WindowHandle h, unsigned msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
bool PostMessage(WindowHandle h, unsigned msg, std::intptr_t wParam, const std::string &text);

} // namespace korz
