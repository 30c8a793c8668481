#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("KORZClient"));
    w.setCentralWidget(new QMdiArea(&w));
    w.showMaximized();
    return app.exec();
}
