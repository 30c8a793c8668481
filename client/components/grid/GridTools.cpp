#include "components/grid/GridTools.h"

#include "platform/Big5Text.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QIODevice>
#include <QMimeData>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

#include <vector>

namespace korz
{
namespace GridTools
{

const char *const CF_TEXT = "application/x-korz-cf-text";

namespace
{

struct TMethod {
    const void *Owner;
    int Code;
    TShowHintEvent Handler;
};

// Shows hints through the chain: the application's tool-tip events become
// show-hint events.
class HintDispatcher : public QObject
{
  public:
    std::vector<TMethod> handlers;
    TShowHintEvent application;
    bool installed = false;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        auto *help = static_cast<QHelpEvent *>(event);
        QString hint = widget->toolTip();
        bool canShow = true;
        THintInfo info;
        info.HintControl = widget;
        info.CursorPos = help->pos();
        info.CursorRect = widget->rect();
        info.HintPos = help->globalPos();
        const QString before = hint;
        const THintInfo untouched = info;
        DispatchShowHint(hint, canShow, info);
        // Nobody took the hint: the widget shows its own tool tips (item
        // views, tab bars and menus have their own per-item hints).
        if (canShow && hint == before && info.HintPos == untouched.HintPos &&
            info.CursorRect == untouched.CursorRect && info.HideTimeout == untouched.HideTimeout)
            return false;
        if (canShow && !hint.isEmpty())
            QToolTip::showText(info.HintPos, hint, widget, info.CursorRect, info.HideTimeout);
        else
            QToolTip::hideText();
        return true;
    }
};

HintDispatcher &dispatcher()
{
    static HintDispatcher *d = new HintDispatcher; // lives as long as the program
    return *d;
}

} // namespace

void WriteStringToStream(QIODevice &Stream, const std::string &S)
{
    if (!S.empty())
        Stream.write(S.data(), static_cast<qint64>(S.size()));
}

void AddShowHintHandler(const void *Owner, int Code, TShowHintEvent Handler)
{
    HintDispatcher &d = dispatcher();
    d.handlers.push_back({Owner, Code, std::move(Handler)});
    if (!d.installed && qApp) {
        qApp->installEventFilter(&d);
        d.installed = true;
    }
}

void RemoveShowHintHandler(const void *Owner, int Code)
{
    auto &h = dispatcher().handlers;
    for (int i = static_cast<int>(h.size()) - 1; i >= 0; --i)
        if (h[i].Owner == Owner && h[i].Code == Code)
            h.erase(h.begin() + i);
}

void DispatchShowHint(QString &HintStr, bool &CanShow, THintInfo &HintInfo)
{
    HintDispatcher &d = dispatcher();
    // A handler may remove itself or others while it runs: walk a copy.
    const std::vector<TMethod> handlers = d.handlers;
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
        if (it->Handler)
            it->Handler(HintStr, CanShow, HintInfo);
    if (d.application)
        d.application(HintStr, CanShow, HintInfo);
}

void SetApplicationShowHint(TShowHintEvent Handler)
{
    dispatcher().application = std::move(Handler);
}

int ShowHintHandlerCount()
{
    return static_cast<int>(dispatcher().handlers.size());
}

void CopyStreamToClipboard(const QByteArray &Stream, const char *Format)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    auto *mime = new QMimeData;
    QByteArray data = Stream;
    data.append('\0');
    mime->setData(QString::fromLatin1(Format), data);
    if (qstrcmp(Format, CF_TEXT) == 0) {
        const int end = Stream.indexOf('\0');
        mime->setText(fromBig5(end < 0 ? Stream : Stream.left(end)));
    }
    clipboard->setMimeData(mime);
}

bool CopyClipboardToStream(QByteArray &Stream, const char *Format)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *mime = clipboard ? clipboard->mimeData() : nullptr;
    if (!mime)
        return false;
    QByteArray data;
    const QString format = QString::fromLatin1(Format);
    if (mime->hasFormat(format)) {
        data = mime->data(format);
        // The last byte is the text's terminator.
        if (!data.isEmpty())
            data.chop(1);
    } else if (qstrcmp(Format, CF_TEXT) == 0 && mime->hasText()) {
        data = toBig5Bytes(mime->text());
    } else {
        return false;
    }
    // Readers stop at the first NUL; what follows it is not text. Unlike a
    // rewound stream, nothing of the stream's old contents stays behind.
    const int end = data.indexOf('\0');
    Stream = end < 0 ? data : data.left(end);
    return true;
}

} // namespace GridTools
} // namespace korz
