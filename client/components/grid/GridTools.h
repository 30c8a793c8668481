#pragma once
// Small utilities the coloured grids stand on: integer minimum and maximum,
// writing a text into a stream, the application-wide chain of show-hint
// handlers, and moving a byte stream to and from the clipboard.
#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <string>

class QIODevice;
class QWidget;

namespace korz
{

// What a show-hint handler may look at and change besides the text.
struct THintInfo {
    QWidget *HintControl = nullptr;
    QPoint CursorPos;     // in HintControl's coordinates
    QRect CursorRect;     // the hint disappears when the mouse leaves it
    QPoint HintPos;       // screen position of the hint
    int HideTimeout = -1; // milliseconds; -1 the platform's default
};

// A handler of the application's show-hint event.
using TShowHintEvent = std::function<void(QString &HintStr, bool &CanShow, THintInfo &HintInfo)>;

namespace GridTools
{

inline int Min(int A, int B)
{
    return A < B ? A : B;
}
inline int Max(int A, int B)
{
    return A > B ? A : B;
}

// The bytes of S at the stream's position: no terminator, no length.
void WriteStringToStream(QIODevice &Stream, const std::string &S);

// Handlers are named by their owner and a code, as a method pointer names an
// event handler. Adding installs the dispatcher for the application's hints.
void AddShowHintHandler(const void *Owner, int Code, TShowHintEvent Handler);
// Removes every entry of that owner and code.
void RemoveShowHintHandler(const void *Owner, int Code);
// Calls every handler, the most recently added first, with the same
// variables, then the application's own handler.
void DispatchShowHint(QString &HintStr, bool &CanShow, THintInfo &HintInfo);
// The application's own show-hint handler (called last).
void SetApplicationShowHint(TShowHintEvent Handler);
int ShowHintHandlerCount();

// The text clipboard format of the grids: Big5 bytes ending in a NUL. On the
// clipboard the text is also offered as Unicode text for other programs.
extern const char *const CF_TEXT;

// Puts the stream's bytes and a terminating NUL on the clipboard under the
// format, replacing what it held.
void CopyStreamToClipboard(const QByteArray &Stream, const char *Format = CF_TEXT);
// The clipboard's data of that format (up to its terminator) into the stream;
// false, the stream unchanged, when the clipboard holds none.
bool CopyClipboardToStream(QByteArray &Stream, const char *Format = CF_TEXT);

} // namespace GridTools
} // namespace korz
