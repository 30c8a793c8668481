// The amount box takes a number as typed, the point starting its decimals,
// keeps no more decimals than it has, and shows the fixed format once left.
#include "platform/widgets/CurrencyEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace korz;

namespace
{

struct AmountBox {
    AmountBox()
    {
        auto *l = new QVBoxLayout(&w);
        l->addWidget(box = new CurrencyEdit);
        l->addWidget(next = new QLineEdit);
        box->setDecimals(1);
        box->setMaxLength(5);
        w.show();
        QApplication::setActiveWindow(&w);
    }
    // The dealer clicks into the box and types.
    void type(const QString &keys)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        QCoreApplication::processEvents();
        QTest::keyClicks(box, keys);
    }
    QWidget w;
    CurrencyEdit *box;
    QLineEdit *next;
};

TEST(CurrencyEdit, TypedAmountsAreTakenAsTyped)
{
    struct Case {
        const char *keys;
        const char *typed; // the text while typing
        double value;
        const char *left; // the text once the box is left
    } cases[] = {
        {"2.5", "2.5", 2.5, "2.5"},
        {"5", "5", 5, "5.0"},
        {"12.34", "12.3", 12.3, "12.3"},
        {"99.9", "99.9", 99.9, "99.9"},
        {"1x.-5", "1.5", 1.5, "1.5"},
        {".5", ".5", 0.5, "0.5"},
        // At most 5 characters, also when shown.
        {"123456", "12345", 12345, "12345"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        AmountBox win;
        EXPECT_EQ(win.box->text(), QStringLiteral("0.0"));
        // Entering selects the shown amount: typing replaces it.
        win.type(QString::fromLatin1(c.keys));
        EXPECT_EQ(win.box->text(), QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(win.box->value(), c.value);
        win.next->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(win.box->text(), QString::fromLatin1(c.left));
    }
}

} // namespace
