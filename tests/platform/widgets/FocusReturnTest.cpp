// After a modal window the window that was active gets its focus widget back,
// unless another window took over meanwhile.
#include "platform/widgets/FocusReturn.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

struct Window {
    Window()
    {
        auto *l = new QVBoxLayout(&w);
        l->addWidget(first = new QLineEdit);
        l->addWidget(second = new QLineEdit);
    }
    void activate(QWidget *focus)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        focus->setFocus();
        QCoreApplication::processEvents();
    }
    QWidget w;
    QLineEdit *first, *second;
};

TEST(FocusReturn, TheFocusGoesBackWhenTheModalWindowCloses)
{
    struct Case {
        const char *name;
        bool otherTakesOver; // another window is active when the modal one closes
        bool focusHidden;    // the focus widget was hidden meanwhile
    } cases[] = {
        {"back to the widget", false, false},
        {"another window keeps it", true, false},
        {"a hidden widget gets nothing", false, true},
    };
    for (const Case &c : cases) {
        Window main, other;
        QWidget modal;
        main.activate(main.second);
        {
            FocusReturn back;
            back.setModal(&modal);
            modal.show();
            QApplication::setActiveWindow(&modal);
            if (c.focusHidden)
                main.second->hide();
            if (c.otherTakesOver)
                other.activate(other.first);
            modal.hide();
            if (!c.otherTakesOver)
                QApplication::setActiveWindow(nullptr); // nobody gives it back
        }
        QCoreApplication::processEvents();
        if (c.otherTakesOver) {
            EXPECT_EQ(QApplication::activeWindow(), &other.w) << c.name;
            EXPECT_EQ(QApplication::focusWidget(), other.first) << c.name;
        } else {
            EXPECT_EQ(QApplication::activeWindow(), &main.w) << c.name;
            EXPECT_EQ(QApplication::focusWidget() == main.second, !c.focusHidden) << c.name;
        }
    }
}

} // namespace
