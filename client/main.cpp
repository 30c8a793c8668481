#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <cstdio>

#include "platform/AppFolders.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString error;
    if (!korz::AppFolders::current().applyArguments(app.arguments(), &error)) {
        std::fprintf(stderr, "KORZClient: %s\n", qPrintable(error));
        return 2;
    }
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("KORZClient"));
    w.setCentralWidget(new QMdiArea(&w));
    w.showMaximized();
    return app.exec();
}
