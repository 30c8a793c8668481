#pragma once
// Qt's own texts (the buttons of message boxes, the file dialog, the print
// dialog) in the system's language, Traditional Chinese, whatever the user's
// locale: Qt's translation "qtbase_zh_TW" from Qt's translations folder.
#include <QString>

namespace korz
{

// Installs the translation into the running application once. False, with
// the reason, when the translation file cannot be loaded; Qt's texts then stay
// English.
bool InstallQtTranslation(QString *error = nullptr);

} // namespace korz
