#pragma once
// The client's file dialogs. Each runs the event loop while it is open, so
// each is a modal wait (platform/ModalWait): a window closed meanwhile, its
// owner included, is freed only once the caller is done with the name.
#include <QString>

class QWidget;

namespace korz
{

// The file chosen to write or to read; empty when the dialog was cancelled.
QString askSaveFileName(QWidget *owner, const QString &folder = QString(),
                        const QString &filter = QString());
QString askOpenFileName(QWidget *owner, const QString &folder = QString(),
                        const QString &filter = QString());

} // namespace korz
