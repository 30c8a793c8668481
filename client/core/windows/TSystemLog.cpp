#include "core/windows/TSystemLog.h"

#include "platform/Big5Text.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace korz
{

TSystemLog *SystemLog = nullptr;

namespace
{

constexpr int kRowHeight = 18;

struct LevelColours {
    QColor text;
    QColor selStart, selEnd, selText;
};

LevelColours coloursOf(int level)
{
    switch (level) {
    case 1:
        return {QColor(128, 0, 128), QColor(255, 128, 0), QColor(255, 255, 0), QColor(128, 0, 0)};
    case 2:
        return {QColor(255, 0, 0), QColor(128, 0, 0), QColor(255, 0, 0), QColor(255, 255, 255)};
    default:
        return {QColor(0, 128, 0), QColor(0, 0, 128), QColor(128, 128, 255), QColor(255, 255, 0)};
    }
}

// Lines by level: plain in the level's colour, the selected one on a
// left-to-right gradient in as many bands as the row is wide, modulo 256.
class LogLineDelegate : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *p, const QStyleOptionViewItem &opt,
               const QModelIndex &index) const override
    {
        const LevelColours c = coloursOf(index.data(SystemLogLines::LevelRole).toInt());
        const QRect r = opt.rect;
        p->save();
        QColor textColour = c.text;
        if (opt.state & QStyle::State_Selected) {
            const int bands = r.width() % 256;
            if (bands < 2) {
                p->fillRect(r, c.selStart);
            } else {
                for (int i = 0; i < bands; ++i) {
                    const int x0 = r.left() + r.width() * i / bands;
                    const int x1 = r.left() + r.width() * (i + 1) / bands;
                    const auto mix = [&](int a, int b) { return a + (b - a) * i / (bands - 1); };
                    const QColor band(mix(c.selStart.red(), c.selEnd.red()),
                                      mix(c.selStart.green(), c.selEnd.green()),
                                      mix(c.selStart.blue(), c.selEnd.blue()));
                    p->fillRect(QRect(x0, r.top(), x1 - x0, r.height()), band);
                }
            }
            textColour = c.selText;
        }
        // A plain row's ground is the list's own (it fills every row it
        // draws). The text stands on one line centred in the row, drawn
        // from its baseline: no layout of a paragraph for a line.
        p->setFont(opt.font);
        p->setPen(textColour);
        const int h = opt.fontMetrics.height();
        const int y = (r.top() + r.bottom() + 1 - h) / 2;
        p->drawText(QPoint(r.left(), y + opt.fontMetrics.ascent()),
                    index.data(Qt::DisplayRole).toString());
        p->restore();
    }
};

} // namespace

TSystemLog::TSystemLog(const std::string &logDir, QWidget *parent)
    : Form(Style::MDIChild, parent), model_(logDir), lines_(model_)
{
    setObjectName(QStringLiteral("SystemLog"));
    setTag(kTag);
    setCaption(QString::fromUtf8("系統訊息"));

    messageList_ = new FixedRowListView(kRowHeight, this);
    messageList_->setObjectName(QStringLiteral("MessageList"));
    messageList_->setItemDelegate(new LogLineDelegate(messageList_));
    messageList_->setModel(&lines_);
    QFont f = messageList_->font();
    f.setPixelSize(13);
    messageList_->setFont(f);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(messageList_);

    popupMenu1_ = new QMenu(this);
    itmClearLog_ = popupMenu1_->addAction(QString::fromUtf8("清除記錄"));
    itmClearLog_->setShortcut(QKeySequence(Qt::Key_Delete));
    itmClearLog_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    n1_ = popupMenu1_->addAction(QString::fromUtf8("儲存資料"));
    messageList_->addAction(itmClearLog_);
    messageList_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(messageList_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popupMenu1_->popup(messageList_->mapToGlobal(pos)); });
    connect(itmClearLog_, &QAction::triggered, this, [this] { itmClearLogClick(); });
    connect(n1_, &QAction::triggered, this, [this] { N1Click(); });

    if (!SystemLog)
        SystemLog = this;
    // Sinks are restored in the order their owners go; one restored after this
    // window is gone must find nothing rather than a freed window.
    sinkTarget_ = std::make_shared<TSystemLog *>(this);
    previousSink_ = setLogSink([target = sinkTarget_](const std::string &text, int level) {
        if (*target)
            (*target)->AddLog(text, level);
    });

    resize(253, 234);
    Show();
    setWindowState(State::Minimized);

    if (!model_.fileOpen())
        MessageBox(MsgKind::Error, QString::fromUtf8("無法開啟記錄檔 ") +
                                       QString::fromLocal8Bit(model_.fileName().c_str()) +
                                       QStringLiteral("\r\n") + fromBig5(model_.openError()));
}

TSystemLog::~TSystemLog()
{
    *sinkTarget_ = nullptr;
    setLogSink(previousSink_);
    if (SystemLog == this)
        SystemLog = nullptr;
}

void TSystemLog::AddLog(const std::string &text, int level)
{
    const bool comeUp = lines_.AddLog(text, level);
    // Every record logs a line: the newest is selected and shown once the
    // records at hand are handled, and only where the dealer can see it.
    messageList_->followLastRow();
    if (comeUp) {
        Show();
        BringToFront();
        setWindowState(State::Normal);
    }
}

void TSystemLog::itmClearLogClick()
{
    lines_.Clear();
}

void TSystemLog::N1Click()
{
    const QString file = AskSaveFileName(this, QString());
    if (file.isEmpty())
        return;
    if (!model_.SaveToFile(file.toLocal8Bit().toStdString()))
        MessageBox(MsgKind::Error, QString::fromUtf8("無法儲存檔案 ") + file);
}

void TSystemLog::FormClose(CloseAction &action)
{
    Hide();
    action = CloseAction::None;
}

} // namespace korz
