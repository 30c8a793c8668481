#include "admin/AdminWindows.h"
#include "core/main/TfrmMain.h"
#include "desks/bondforward/BondForwardWindows.h"
#include "desks/bondoption/BondOptionWindows.h"
#include "desks/fra/FraWindows.h"
#include "desks/irs/IrsWindows.h"
#include "platform/AppFolders.h"
#include "platform/QtTranslation.h"
#include "platform/widgets/EditWordBreak.h"
#include "platform/widgets/ScreenFileDialogs.h"
#include "platform/widgets/ScreenMessageBoxes.h"

#include <QApplication>
#include <clocale>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Qt took the user's locale into the C library; numbers of records, files
    // and ini values are C-locale text.
    std::setlocale(LC_NUMERIC, "C");
    korz::installScreenMessageBoxes();
    korz::installScreenFileDialogs();
    korz::EditWordBreak::install();
    QString error;
    if (!korz::InstallQtTranslation(&error))
        std::fprintf(stderr, "KORZClient: %s\n", qPrintable(error));
    if (!korz::AppFolders::current().applyArguments(app.arguments(), &error)) {
        std::fprintf(stderr, "KORZClient: %s\n", qPrintable(error));
        return 2;
    }
    // Windows hide and minimise themselves; only the main window ends the run.
    app.setQuitOnLastWindowClosed(false);
    // The core names the windows in its menu table; their classes come from their own folders.
    korz::registerFraWindows();
    korz::registerIrsWindows();
    korz::registerBondForwardWindows();
    korz::registerBondOptionWindows();
    korz::registerAdminWindows();
    korz::TfrmMain frmMain(korz::AppFolders::current());
    if (frmMain.StartupEnded())
        return 1;
    frmMain.Show();
    return app.exec();
}
