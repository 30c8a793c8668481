/*
 * Checks that InstallQtTranslation loads exactly one Qt translator for zh_TW, even when called
 * twice, and that Qt's own message box buttons and the Qt-drawn save dialog then show translated
 * labels. Each translator found is removed and deleted at the end so later tests run untranslated.
 */
#include "platform/QtTranslation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace
{

QList<QTranslator *> installedTranslators()
{
    // Only translators parented directly to the application object are counted, so the size check
    // relies on the installed one living there.
    return qApp->findChildren<QTranslator *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

TEST(QtTranslation, QtsOwnButtonsAndDialogsSpeakTheSystemsLanguage)
{
    QString error;
    ASSERT_TRUE(korz::InstallQtTranslation(&error)) << error.toStdString();
    // The second call must succeed without adding a translator; the size check below proves no
    // duplicate.
    EXPECT_TRUE(korz::InstallQtTranslation()) << "a second call keeps the one translator";
    ASSERT_EQ(installedTranslators().size(), 1);
    EXPECT_EQ(installedTranslators()[0]->language(), QStringLiteral("zh_TW"));

    struct Case {
        QMessageBox::StandardButton button;
        const char *text;
    };
    const Case cases[] = {{QMessageBox::Yes, "是"},
                          {QMessageBox::No, "否"},
                          {QMessageBox::Ok, "確定"},
                          {QMessageBox::Cancel, "取消"}};
    QMessageBox box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    for (const Case &c : cases) {
        const QString shown = box.button(c.button)->text();
        // Matched by containment, so only the translated word has to appear in the label.
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.text))) << shown.toStdString();
    }

    QFileDialog dialog(nullptr, QString(), QString());
    // Forcing the Qt-drawn dialog gives it a QDialogButtonBox child that findChild can reach.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    const QString cancel = buttons->button(QDialogButtonBox::Cancel)->text();
    EXPECT_TRUE(cancel.contains(QString::fromUtf8("取消"))) << cancel.toStdString();

    for (QTranslator *t : installedTranslators()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}
