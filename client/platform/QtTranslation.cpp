/*
 * Loads Qt's zh_TW base translation from Qt's translations folder and installs it on the
 * application. The translator is a named direct child of the application, and finding it there
 * makes any repeat call return true at once.
 */
#include "platform/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace korz
{
namespace
{
const char *const kTranslatorName = "korzQtTranslation";
}

bool InstallQtTranslation(QString *error)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        if (error)
            *error = QStringLiteral("no application");
        return false;
    }
    if (app->findChild<QTranslator *>(QLatin1String(kTranslatorName), Qt::FindDirectChildrenOnly))
        return true;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(app);
    translator->setObjectName(QLatin1String(kTranslatorName));
    if (!translator->load(QStringLiteral("qtbase_zh_TW"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        // The translator was never installed, so it is deleted, and a later call can try again.
        delete translator;
        if (error)
            *error = QStringLiteral("Qt's translation qtbase_zh_TW.qm not found in ") + folder;
        return false;
    }
    return true;
}

} // namespace korz
