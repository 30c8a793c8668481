#include "platform/widgets/EditWordBreak.h"

#include <QApplication>
#include <QCursor>
#include <gtest/gtest.h>

namespace
{

// The mouse pointer is the application's, not a test's: a test that clicks
// leaves it where it clicked, and Qt sends no move to where the pointer
// already is. So the next test (or the next run of the same one) would
// find the pointer already on its button and its window never told of it.
// Each test ends with the pointer back where the run began.
class PointerGoesHome : public ::testing::EmptyTestEventListener
{
  public:
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        if (QCursor::pos() == home_)
            return;
        QCursor::setPos(home_);
        QCoreApplication::processEvents();
    }

  private:
    const QPoint home_ = QCursor::pos();
};

} // namespace

// Widget tests need one application object for the whole run.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The line edits' words, as the program has them.
    korz::EditWordBreak::install();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PointerGoesHome);
    return RUN_ALL_TESTS();
}
