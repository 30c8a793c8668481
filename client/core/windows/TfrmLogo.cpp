/*
 * Builds one logo window, created lazily, with a picture from the embedded resources and a
 * caption, and hides it on a click anywhere on it. On WM_BRINGTOFRONT it brings the main form
 * forward. ShowLogoWindow, LogoWindow and FreeLogoWindow share one module pointer. FreeLogoWindow
 * deletes the window and resets the pointer, so a later ShowLogoWindow(1) makes a new window. A
 * picture that cannot be read or decoded is only logged; the window is still built, with an empty
 * picture label, and pictureLoaded stays false.
 */
#include "core/windows/TfrmLogo.h"

#include "platform/AppLog.h"
#include "platform/WindowMessages.h"
#include "platform/widgets/JpegImage.h"
#include "platform/widgets/StayOnTop.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

// The picture lives in the core library's resources, which a static library
// registers only when asked.
static void initLogoResources()
{
    Q_INIT_RESOURCE(KORZClient);
}

namespace korz
{
namespace
{
TfrmLogo *g_logo = nullptr;
} // namespace

TfrmLogo::TfrmLogo(QWidget *parent) : Form(Style::Normal, parent)
{
    setObjectName(QStringLiteral("frmLogo"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    StayOnTop::keep(this);
    image1_ = new QLabel(this);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setAlignment(Qt::AlignCenter);
    label1_ = new QLabel(QString::fromUtf8("點選本視窗 即可關閉"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(image1_);
    layout->addWidget(label1_);

    // The ":/" path below resolves only after this registration, so it must come before the file
    // is opened.
    initLogoResources();
    QFile file(QStringLiteral(":/korz/resources/logo.jpg"));
    QString error;
    QImage picture;
    if (file.open(QIODevice::ReadOnly))
        picture = decodeJpeg(file.readAll(), &error);
    else
        error = file.errorString();
    // A null picture covers both cases: the file did not open (error from QFile) or the bytes did
    // not decode (error from decodeJpeg).
    if (picture.isNull()) {
        appLog("Logo picture: " + error.toStdString(), 0);
    } else {
        image1_->setPixmap(QPixmap::fromImage(picture));
        pictureLoaded_ = true;
    }
    // The filters catch presses on the two labels, so a click on the picture or the caption hides
    // the window just as a click on the form does.
    image1_->installEventFilter(this);
    label1_->installEventFilter(this);
    // The size is fixed to what the layout asks for with the picture in place. Without a primary
    // screen the window is not moved.
    setFixedSize(sizeHint());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

std::intptr_t TfrmLogo::handleMessage(const WindowMessage &m)
{
    if (m.msg == WM_BRINGTOFRONT) {
        if (Form *main = Form::mainForm()) {
            // Restored to the state it had before it was minimised.
            QWidget *f = main->frame();
            f->setWindowState(f->windowState() & ~Qt::WindowMinimized);
            main->Show();
            main->BringToFront();
        }
        // Returns without calling Form::handleMessage, so the base handling never sees this
        // message.
        return 0;
    }
    return Form::handleMessage(m);
}

void TfrmLogo::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    FormClick();
}

bool TfrmLogo::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress && (watched == image1_ || watched == label1_)) {
        FormClick();
        return true;
    }
    return Form::eventFilter(watched, e);
}

void ShowLogoWindow(int show)
{
    // A second call with 1 neither rebuilds nor shows the window. Values other than 0 and 1 do
    // nothing.
    if (show == 1) {
        if (!g_logo)
            g_logo = new TfrmLogo;
    } else if (show == 0 && g_logo) {
        g_logo->Hide();
    }
}

TfrmLogo *LogoWindow()
{
    return g_logo;
}

void FreeLogoWindow()
{
    // Deleting a null pointer does nothing, so a repeated call is harmless.
    delete g_logo;
    g_logo = nullptr;
}

} // namespace korz
