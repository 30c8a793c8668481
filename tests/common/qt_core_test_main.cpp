#include <QCoreApplication>
#include <gtest/gtest.h>

// Tests of code without widgets run with an application object that has none.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
