#include "ScriptedFileDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "TestFiles.h"
#include "core/windows/TSystemLog.h"
#include "platform/Big5Text.h"
#include "platform/Clock.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using namespace korz;

namespace
{

QDateTime at(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

class SystemLogFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        logDir = dir.path().toStdString() + "/";
        area = new QMdiArea;
        area->resize(800, 600);
        area->show();
        Form::setMdiArea(area);
    }
    void TearDown() override
    {
        Form::setMdiArea(nullptr);
        delete area;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QTemporaryDir dir;
    std::string logDir;
    QMdiArea *area = nullptr;
};

} // namespace

// The day file takes the lines of a pass of the event loop in one write as
// the pass ends, in their order (a write a line cost the main thread a tenth
// of its time at 20,000 records a second); those of a pass still under way
// when the log goes are written then.
TEST_F(SystemLogFixture, DayFileGetsEveryLineOfAPassAtItsEndByteForByte)
{
    ScopedClock clock(at("2024-01-05T09:05:07"));
    const std::string path = logDir + "S20240105.log";
    korztest::writeFileBytes(path, "earlier run\r\n"); // a second start on one day appends
    auto log = std::make_unique<TSystemLog>(logDir);
    EXPECT_EQ(log->model().fileName(), path);
    log->AddLog("abc", 0);
    EXPECT_EQ(korztest::readFileBytes(path), "earlier run\r\n"); // not a write a line
    QCoreApplication::processEvents();
    EXPECT_EQ(korztest::readFileBytes(path), "earlier run\r\n09:05:07 - abc\r\n");
    clock.advanceMs(1000);
    log->AddLog(big5("登入成功"), 1);
    log->AddLog("", 2); // the time prefix alone
    QCoreApplication::processEvents();
    const std::string twoPasses = "earlier run\r\n09:05:07 - abc\r\n09:05:08 - " +
                                  big5("登入成功") + "\r\n09:05:08 - \r\n";
    EXPECT_EQ(korztest::readFileBytes(path), twoPasses);

    QAbstractItemView *list = log->MessageList();
    ASSERT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(list->model()->index(1, 0).data().toString(),
              QString::fromUtf8("09:05:08 - 登入成功"));
    EXPECT_EQ(list->currentIndex().row(), 2); // the newest line is selected
    EXPECT_TRUE(list->selectionModel()->isSelected(list->currentIndex()));

    // A pass that logs much writes as it goes; the rest, as the log goes.
    std::string many;
    for (int i = 0; i < 2000; ++i) {
        const std::string text = "line " + std::to_string(i) + std::string(40, '.');
        log->AddLog(text, 0);
        many += "09:05:08 - " + text + "\r\n";
    }
    const size_t written = korztest::readFileBytes(path).size();
    EXPECT_GT(written, twoPasses.size());
    EXPECT_LT(written, twoPasses.size() + many.size());
    log.reset();
    EXPECT_EQ(korztest::readFileBytes(path), twoPasses + many);
}

TEST_F(SystemLogFixture, FileNamedAtCreationKeepsItsNamePastMidnight)
{
    ScopedClock clock(at("2024-01-05T23:59:59"));
    TSystemLog log(logDir);
    clock.advanceMs(2000);
    log.AddLog("after midnight", 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(korztest::readFileBytes(logDir + "S20240105.log"), "00:00:01 - after midnight\r\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(logDir + "S20240106.log")));
}

TEST_F(SystemLogFixture, LevelsOneAndTwoBringTheWindowUpAlsoWhenHidden)
{
    TSystemLog log(logDir);
    Form other(Form::Style::MDIChild);
    log.setWindowState(Form::State::Normal);
    other.Show(); // in front of the log
    log.Close();  // the close button only hides
    ASSERT_FALSE(log.Visible());
    ASSERT_TRUE(IsWindow(log.Handle()));

    log.AddLog("progress", 0);
    EXPECT_FALSE(log.Visible());

    struct Case {
        int level;
        Form::State before;
    } cases[] = {
        {1, Form::State::Minimized}, {2, Form::State::Minimized}, {2, Form::State::Normal}};
    for (const Case &c : cases) {
        log.setWindowState(c.before);
        log.Hide();
        other.BringToFront();
        log.AddLog("notice", c.level);
        EXPECT_TRUE(log.Visible()) << c.level;
        EXPECT_EQ(log.WindowState(), Form::State::Normal) << c.level;
        EXPECT_EQ(area->activeSubWindow(), log.frame()) << c.level;
        EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), log.frame()) << c.level;
    }
    EXPECT_EQ(log.MessageList()->model()->rowCount(), 4); // hiding never lost a line
}

TEST_F(SystemLogFixture, ClearEmptiesTheListOnlyAndSaveWritesIt)
{
    ScopedClock clock(at("2024-01-05T10:00:00"));
    TSystemLog log(logDir);
    log.AddLog("one", 0);
    log.AddLog("two", 1);

    const QString saved = dir.path() + "/saved.txt";
    korztest::writeFileBytes(saved.toStdString(),
                             "old content that is longer than the new one\r\n");
    {
        ScriptedFileDialogs dialogs;
        dialogs.answer(saved);
        log.N1Click();
    }
    EXPECT_EQ(korztest::readFileBytes(saved.toStdString()), "10:00:00 - one\r\n10:00:00 - two\r\n");

    // 清除記錄 by its key, from the list scrolled down and along: the scroll
    // ranges go with the lines.
    log.frame()->setGeometry(1, 1, 90, 64);
    QAbstractItemView *list = log.MessageList();
    QCoreApplication::processEvents();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
    ASSERT_GT(list->verticalScrollBar()->value(), 0);
    ASSERT_GT(list->horizontalScrollBar()->value(), 0);
    area->activateWindow();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_TRUE(log.model().lines().empty());
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(korztest::readFileBytes(logDir + "S20240105.log"),
              "10:00:00 - one\r\n10:00:00 - two\r\n");
}

TEST_F(SystemLogFixture, UnopenableDayFileIsReportedOnceAndTheListStillWorks)
{
    ScriptedMessageBoxes boxes;
    TSystemLog log(logDir + "no-such-folder/");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown()[0].request.kind, MsgKind::Error);
    log.AddLog("still listed", 1);
    log.AddLog("and again", 0);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(log.MessageList()->model()->rowCount(), 2);
}

// A run logs every record it receives: a log that copied all it holds each
// time it outgrew its room stalled the event loop (50 to 100 ms at 131072
// lines). The lines kept stay where they are while more come.
TEST(SystemLogModelTest, AGrowingLogNeverMovesTheLinesItHolds)
{
    SystemLogModel model("/nonexistent/");
    model.AddLog("first", 0);
    const SystemLogModel::Line *first = &model.lines().front();
    for (int i = 0; i < 5000; ++i)
        model.AddLog("more", 0);
    EXPECT_EQ(&model.lines().front(), first);
    EXPECT_EQ(model.lines().size(), 5001u);
    EXPECT_NE(model.lines().front().text.find("first"), std::string::npos);
}

TEST_F(SystemLogFixture, IsTheAppLogSinkWhileItLives)
{
    std::vector<std::string> before;
    auto prev = setLogSink([&](const std::string &t, int) { before.push_back(t); });
    {
        TSystemLog log(logDir);
        EXPECT_EQ(SystemLog, &log);
        appLog("through the seam", 0);
        ASSERT_EQ(log.model().lines().size(), 1u);
        EXPECT_NE(log.model().lines()[0].text.find("through the seam"), std::string::npos);
    }
    EXPECT_EQ(SystemLog, nullptr);
    appLog("after", 0);
    setLogSink(prev);
    EXPECT_EQ(before, std::vector<std::string>{"after"});
}

TEST_F(SystemLogFixture, ASinkRestoredAfterItsWindowWentReachesNothing)
{
    auto prev = setLogSink(nullptr);
    auto first = std::make_unique<TSystemLog>(logDir);
    auto second = std::make_unique<TSystemLog>(logDir);
    first.reset();  // gives back the empty sink while the second still lives
    second.reset(); // gives back the first window's sink: that window is gone
    appLog("nobody listens", 0);
    setLogSink(prev);
}

namespace
{

// Counts the paints of a widget.
class PaintCounter : public QObject
{
  public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int paints = 0;
};

} // namespace

// Every record the client receives logs a line. The newest line is selected
// and scrolled to, the scroll bar counts the lines and the list is drawn once
// a pass of the event loop, not once a line (a range set a line cost Qt's
// scroll area a layout and a repaint of its bars each), and none of it while
// the window cannot be seen: it comes forward showing its newest line
// selected, in each way it comes forward. The list never asks the display
// where the pointer is (on X a round trip the thread waits for).
TEST_F(SystemLogFixture, TheNewestLineIsShownOncePerPassAndOnlyWhereItCanBeSeen)
{
    struct Case {
        const char *state;
        bool seen;
        std::function<void(TSystemLog &)> put, comeForward;
    };
    const auto placed = [](TSystemLog &log) { // as the main window places it
        log.setWindowState(Form::State::Normal);
        log.frame()->setGeometry(1, 1, 300, 400);
    };
    const auto menuItem = [](TSystemLog &log) {
        log.Show();
        log.setWindowState(Form::State::Normal);
    };
    const auto minimised = [](TSystemLog &log) { log.setWindowState(Form::State::Minimized); };
    const Case cases[] = {
        {"on screen", true, [](TSystemLog &) {}, [](TSystemLog &) {}},
        {"minimised, then placed", false, minimised, placed},
        {"minimised, then the menu item", false, minimised, menuItem},
        {"closed", false, [](TSystemLog &log) { log.Close(); }, menuItem},
        {"minimised and hidden, then a notice", false,
         [&](TSystemLog &log) {
             minimised(log);
             log.Hide();
         },
         [](TSystemLog &log) { log.AddLog("notice", 1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        TSystemLog log(logDir);
        placed(log);
        FixedRowListView *list = log.MessageList();
        QCoreApplication::processEvents();
        QCursor::setPos(list->viewport()->mapToGlobal(list->viewport()->rect().center()));
        c.put(log);
        QCoreApplication::processEvents();
        int scrolls = 0, selections = 0, pointer = 0, ranges = 0;
        PaintCounter drawn;
        list->viewport()->installEventFilter(&drawn);
        QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, [&] { ++scrolls; });
        QObject::connect(list->verticalScrollBar(), &QScrollBar::rangeChanged, [&] { ++ranges; });
        QObject::connect(list->selectionModel(), &QItemSelectionModel::currentChanged,
                         [&] { ++selections; });
        QObject::connect(list, &QAbstractItemView::entered, [&] { ++pointer; });

        int line = 0;
        for (int pass = 1; pass <= 3; ++pass) {
            for (int i = 0; i < 100; ++i)
                log.AddLog("line " + std::to_string(line++), 0);
            EXPECT_EQ(scrolls, c.seen ? pass - 1 : 0); // none within the pass
            EXPECT_EQ(selections, c.seen ? pass - 1 : 0);
            EXPECT_EQ(ranges, c.seen ? pass - 1 : 0);
            QCoreApplication::processEvents(); // the pass ends
            EXPECT_EQ(scrolls, c.seen ? pass : 0) << pass;
            EXPECT_EQ(selections, c.seen ? pass : 0) << pass;
            EXPECT_EQ(ranges, c.seen ? pass : 0) << pass;
            QCoreApplication::processEvents(); // its repaint
            EXPECT_EQ(drawn.paints, c.seen ? pass : 0) << pass;
        }
        list->viewport()->removeEventFilter(&drawn);

        c.comeForward(log);
        QCoreApplication::processEvents();
        EXPECT_TRUE(log.Visible());
        const QModelIndex newest = list->model()->index(list->model()->rowCount() - 1, 0);
        EXPECT_EQ(list->currentIndex(), newest);
        EXPECT_EQ(list->selectionModel()->selectedIndexes(), QModelIndexList{newest});
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(newest)));
        EXPECT_LE(scrolls, c.seen ? 3 : 1);
        EXPECT_EQ(pointer, 0);
    }
}

namespace
{

// Passes drawing on to the log's own delegate and counts what the view asks.
class CountingDelegate : public QAbstractItemDelegate
{
  public:
    explicit CountingDelegate(QAbstractItemDelegate *inner) : inner(inner) {}
    void paint(QPainter *p, const QStyleOptionViewItem &opt,
               const QModelIndex &index) const override
    {
        painted.insert(index.row());
        inner->paint(p, opt, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        ++measured;
        return inner->sizeHint(opt, index);
    }
    QAbstractItemDelegate *inner;
    mutable std::set<int> painted;
    mutable int measured = 0;
};

} // namespace

// A long day logs every record: a line added to a log on screen cost a layout
// of every line it held (28 ms a line at 530,000 lines), and each line was
// held twice, once as text of the log and once as an item of the list.
TEST_F(SystemLogFixture, ALineAddedToALongLogOnScreenIsHeldOnceAndLaysOutNoOtherLine)
{
    constexpr int kLines = 20000;
    TSystemLog log(logDir);
    log.setWindowState(Form::State::Normal);
    log.frame()->setGeometry(1, 1, 300, 400);
    log.setWindowState(Form::State::Minimized);
    for (int i = 0; i < kLines; ++i)
        log.AddLog("line " + std::to_string(i), 0);
    log.setWindowState(Form::State::Normal);
    QAbstractItemView *list = log.MessageList();
    EXPECT_EQ(qobject_cast<QListWidget *>(list), nullptr); // no item of its own per line
    EXPECT_EQ(list->model()->rowCount(), kLines);
    EXPECT_EQ(list->model()->index(kLines - 1, 0).data().toString(),
              fromBig5(log.model().lines().back().text));

    CountingDelegate counting(list->itemDelegate());
    list->setItemDelegate(&counting);
    QCoreApplication::processEvents();
    counting.painted.clear();
    counting.measured = 0;
    log.AddLog("one more", 0);
    QCoreApplication::processEvents(); // the pass ends
    QCoreApplication::processEvents(); // its repaint

    EXPECT_EQ(counting.measured, 0); // no line was laid out again
    const int inView = list->viewport()->height() / 18 + 2;
    EXPECT_LE(int(counting.painted.size()), inView);
    EXPECT_EQ(counting.painted.count(kLines), 1u); // the new line is drawn
    EXPECT_EQ(list->currentIndex().row(), kLines);
    list->setItemDelegate(counting.inner);
}

// The user picks a line by mouse or keys and copies it; the next line logged
// is selected again.
TEST_F(SystemLogFixture, ALinePickedByMouseOrKeysIsCopiedAndTheNextLineTakesTheSelection)
{
    ScopedClock clock(at("2024-01-05T10:00:00"));
    TSystemLog log(logDir);
    log.setWindowState(Form::State::Normal);
    log.frame()->setGeometry(1, 1, 300, 400);
    for (const char *text : {"zero", "one", "two", "three"})
        log.AddLog(text, 0);
    QAbstractItemView *list = log.MessageList();
    QCoreApplication::processEvents();
    list->setFocus();

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(1, 0)).center());
    EXPECT_EQ(list->currentIndex().row(), 1);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), 2);
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_EQ(list->selectionModel()->selectedIndexes(),
              QModelIndexList{list->model()->index(0, 0)});
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("10:00:00 - zero"));

    log.AddLog("four", 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->currentIndex().row(), 4);
    EXPECT_EQ(list->selectionModel()->selectedIndexes(),
              QModelIndexList{list->model()->index(4, 0)});
}

// Lines in the colour of their level; the selected one on its level's
// gradient, from the row's left edge to its right.
TEST_F(SystemLogFixture, LinesAreDrawnInTheColoursOfTheirLevel)
{
    TSystemLog log(logDir);
    log.setWindowState(Form::State::Normal);
    log.frame()->setGeometry(1, 1, 300, 400);
    QAbstractItemView *list = log.MessageList();
    const auto has = [](const QImage &img, const QRect &row, const QColor &colour) {
        const QRect r = row & img.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (img.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    struct Case {
        int level;
        QColor text, selStart, selEnd, selText;
    } cases[] = {
        {0, QColor(0, 128, 0), QColor(0, 0, 128), QColor(128, 128, 255), QColor(255, 255, 0)},
        {1, QColor(128, 0, 128), QColor(255, 128, 0), QColor(255, 255, 0), QColor(128, 0, 0)},
        {2, QColor(255, 0, 0), QColor(128, 0, 0), QColor(255, 0, 0), QColor(255, 255, 255)}};
    for (const Case &c : cases) {
        log.AddLog("WWWW MMMM", c.level);
        QCoreApplication::processEvents();
        const QModelIndex line = list->currentIndex();
        const QImage selected = list->viewport()->grab().toImage();
        QRect rect = list->visualRect(line);
        EXPECT_TRUE(has(selected, rect, c.selStart)) << c.level;
        EXPECT_EQ(selected.pixelColor(rect.right(), rect.center().y()), c.selEnd) << c.level;
        EXPECT_TRUE(has(selected, rect, c.selText)) << c.level;
        log.AddLog("next", 0); // takes the selection
        QCoreApplication::processEvents();
        const QImage plain = list->viewport()->grab().toImage();
        rect = list->visualRect(line);
        EXPECT_EQ(plain.pixelColor(rect.right(), rect.center().y()),
                  list->palette().color(QPalette::Base))
            << c.level;
        EXPECT_TRUE(has(plain, rect, c.text)) << c.level;
    }
}
