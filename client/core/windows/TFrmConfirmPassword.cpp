/*
 * Builds the confirmation dialog in code and reduces its answer to passwordConfirmed, a byte
 * comparison of the trimmed entry with the expected password. OK, Enter in the edit and the close
 * query each call computeResult, so result_ holds the last text checked however the dialog ends.
 * ShowConfirmPassword runs the dialog modally and reads Result afterwards.
 */
#include "core/windows/TFrmConfirmPassword.h"

#include "platform/Big5Text.h"
#include "platform/Guarded.h"
#include "platform/VirtualKeys.h"

#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace korz
{

bool passwordConfirmed(const std::string &entry, const std::string &expected)
{
    size_t b = 0, e = entry.size();
    while (b < e && static_cast<unsigned char>(entry[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(entry[e - 1]) <= ' ')
        --e;
    // Compares the trimmed range in place without a copy: " abc\t" matches "abc", but "ab c" does
    // not.
    return entry.compare(b, e - b, expected) == 0;
}

TFrmConfirmPassword::TFrmConfirmPassword(const std::string &expected, QWidget *parent)
    : Form(Style::Normal, parent), expected_(expected)
{
    setObjectName(QStringLiteral("FrmConfirmPassword"));
    setCaption(QString::fromUtf8("確認密碼"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const QFont font(QString::fromUtf8("細明體"));
    auto *label = new QLabel(QString::fromUtf8("輸入密碼："), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setFont(font);
    txtNewPassword = new QLineEdit(this);
    txtNewPassword->setObjectName(QStringLiteral("txtNewPassword"));
    txtNewPassword->setFont(font);
    txtNewPassword->setEchoMode(QLineEdit::Password);
    txtNewPassword->setMaxLength(kMaxLength);
    // The filter lets eventFilter catch Enter in the edit before the edit handles it.
    txtNewPassword->installEventFilter(this);
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(txtNewPassword);
    layout->addWidget(BtnOK);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmConfirmPassword::BtnOKClick);
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmConfirmPassword::computeResult()
{
    // The entry is converted to Big5 bytes so it compares with expected_ byte for byte.
    result_ = passwordConfirmed(toBig5(txtNewPassword->text()), expected_);
}

void TFrmConfirmPassword::BtnOKClick()
{
    computeResult();
    // The result is set before setModalResult ends the modal run, so Result is valid afterwards.
    setModalResult(mrOk);
}

bool TFrmConfirmPassword::FormCloseQuery()
{
    computeResult();
    // Always lets the close proceed, after recording the answer for the entry as it stands.
    return true;
}

bool TFrmConfirmPassword::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == txtNewPassword && e->type() == QEvent::KeyPress) {
        if (VirtualKeyOf(static_cast<QKeyEvent *>(e)->key()) == VK_RETURN) {
            BtnOKClick();
            // Returning true consumes the key, so the edit never sees it.
            return true;
        }
    }
    return Form::eventFilter(watched, e);
}

bool ShowConfirmPassword(const std::string &expected, QWidget *owner)
{
    // The QPointer turns null if the owner's deletion destroys the dialog during ShowModal. Result
    // is then not read, and deleting the null pointer does nothing.
    QPointer<TFrmConfirmPassword> dialog = new TFrmConfirmPassword(expected, owner);
    bool result = false;
    guarded("ShowConfirmPassword", [&] {
        dialog->ShowModal();
        if (dialog)
            result = dialog->Result();
    });
    delete dialog.data();
    return result;
}

} // namespace korz
