#include "platform/widgets/FormPlacement.h"

#include "platform/AppFolders.h"
#include "platform/Big5Text.h"
#include "platform/ClientFileWrites.h"
#include "platform/ClientFiles.h"
#include "platform/IniFile.h"
#include "platform/widgets/Form.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QWidget>
#include <cmath>
#include <map>
#include <optional>

namespace korz
{
namespace
{

// ShowCmd values of the Windows placement.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;
// Flags: a minimised MDI child keeps its icon's place.
constexpr int kSetMinPosition = 1;

QString &registryPath()
{
    static QString path;
    return path;
}

int screenPixelsPerInch()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? int(std::lround(screen->logicalDotsPerInchY())) : 96;
}

// "a,b,c,d" as four whole numbers, or nothing.
std::optional<QRect> parseRect(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (v[2] <= v[0] || v[3] <= v[1])
        return std::nullopt;
    return QRect(QPoint(v[0], v[1]), QPoint(v[2] - 1, v[3] - 1));
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(r.left())
        .arg(r.top())
        .arg(r.left() + r.width())
        .arg(r.top() + r.height());
}

int toInt(const QString &text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

// The registry's levels are QSettings' groups.
QString settingsGroup(const QString &section)
{
    QString g = section;
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return g;
}

// The area a window must stay reachable in: the MDI area's view for a child,
// the screen for a top-level window.
QRect reachableArea(const QWidget &frame)
{
    if (const QWidget *parent = frame.parentWidget())
        return parent->rect();
    if (const QScreen *screen = frame.screen())
        return screen->availableGeometry();
    return QRect();
}

} // namespace

FormPlacement::FormPlacement(Form &form, const QString &section)
    : QObject(&form), IniSection(section), form_(&form),
      mdiChild_(form.FormStyle() == Form::Style::MDIChild)
{
    form.installEventFilter(this);
}

FormPlacement::~FormPlacement()
{
    // The form is being destroyed and is not asked anything any more: what
    // was last seen of it is saved.
    if (Active && restored_)
        write();
}

void FormPlacement::setRegistryFile(const QString &path)
{
    registryPath() = path;
}

QString FormPlacement::registryFile()
{
    if (!registryPath().isEmpty())
        return registryPath();
    return QFile::decodeName(AppFolders::current().configDir().c_str()) +
           QStringLiteral("registry.ini");
}

namespace
{
// Qt's settings open the registry file themselves: only a plain file (or none
// yet) is left to them, never one that would hold the window (a FIFO) or
// grow without end (a link to a device).
bool registryUsable()
{
    const ClientFiles::Read how =
        ClientFiles::checkFile(QFile::encodeName(FormPlacement::registryFile()).toStdString());
    return how == ClientFiles::Read::Ok || how == ClientFiles::Read::Missing;
}
} // namespace

void FormPlacement::watchFrame()
{
    if (!form_)
        return;
    QWidget *frame = form_->frame();
    if (frame == frame_)
        return;
    if (frame_ && frame_ != form_)
        frame_->removeEventFilter(this);
    frame_ = frame;
    if (frame_ != form_)
        frame_->installEventFilter(this);
}

void FormPlacement::capture()
{
    // Only the frame is asked: it may be called while the form goes away.
    if (!frame_)
        return;
    const Qt::WindowStates state = frame_->windowState();
    if (state & Qt::WindowMinimized) {
        showCmd_ = kShowMinimized;
    } else if (state & Qt::WindowMaximized) {
        showCmd_ = kShowMaximized;
    } else {
        showCmd_ = kShowNormal;
        normal_ = frame_->geometry();
    }
}

bool FormPlacement::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: a form being destroyed still sends child events, and
    // its QPointer must not be read as a Form then.
    const QEvent::Type type = event->type();
    if (type == QEvent::Show && watched == form_) {
        watchFrame();
        if (!restored_) {
            restored_ = true;
            if (Active)
                restoredAtShow_ = RestoreFormPlacement();
        }
        capture();
    } else if ((type == QEvent::Move || type == QEvent::Resize ||
                type == QEvent::WindowStateChange) &&
               restored_ && watched == frame_) {
        capture();
    }
    return QObject::eventFilter(watched, event);
}

bool FormPlacement::SaveFormPlacement()
{
    if (form_ && restored_) {
        watchFrame();
        capture();
    }
    return write();
}

bool FormPlacement::write() const
{
    if (!normal_.isValid())
        return false;
    const int flags = mdiChild_ && showCmd_ == kShowMinimized ? kSetMinPosition : 0;
    const std::map<QString, QString> values = {
        {QStringLiteral("Flags"), QString::number(flags)},
        {QStringLiteral("ShowCmd"), QString::number(showCmd_)},
        {QStringLiteral("PixelsPerInch"), QString::number(screenPixelsPerInch())},
        {QStringLiteral("MinMaxPos"), QStringLiteral("-1,-1,-1,-1")},
        {QStringLiteral("NormPos"), rectText(normal_)}};
    if (UseRegistry) {
        if (!registryUsable())
            return false;
        // Qt's settings write a copy, fresh beside the registry file, which
        // then takes its name: never through a link standing there. Its
        // folder is made as Qt's settings make it.
        QDir().mkpath(QFileInfo(registryFile()).absolutePath());
        return ClientFiles::writeAtomicallyByName(
            ClientFiles::Written::Registry, QFile::encodeName(registryFile()).toStdString(),
            [&](const std::string &temp) {
                const QSettings old(registryFile(), QSettings::IniFormat);
                QSettings settings(QFile::decodeName(temp.c_str()), QSettings::IniFormat);
                for (const QString &key : old.allKeys())
                    settings.setValue(key, old.value(key));
                settings.beginGroup(settingsGroup(IniSection));
                for (const auto &kv : values)
                    settings.setValue(kv.first, kv.second);
                settings.endGroup();
                settings.sync();
                return old.status() == QSettings::NoError &&
                       settings.status() == QSettings::NoError;
            });
    }
    IniFile file(IniFileName);
    const std::string section = toBig5(IniSection);
    for (const auto &kv : values)
        if (!file.writeString(section, kv.first.toStdString(), kv.second.toStdString()))
            return false;
    return true;
}

bool FormPlacement::RestoreFormPlacement()
{
    QString normPos, showCmd, ppi;
    if (UseRegistry) {
        if (!registryUsable())
            return false;
        QSettings settings(registryFile(), QSettings::IniFormat);
        settings.beginGroup(settingsGroup(IniSection));
        normPos = settings.value(QStringLiteral("NormPos")).toString();
        showCmd = settings.value(QStringLiteral("ShowCmd")).toString();
        ppi = settings.value(QStringLiteral("PixelsPerInch")).toString();
    } else {
        const IniFile file(IniFileName);
        const std::string section = toBig5(IniSection);
        normPos = QString::fromLatin1(file.readString(section, "NormPos", "").c_str());
        showCmd = QString::fromLatin1(file.readString(section, "ShowCmd", "").c_str());
        ppi = QString::fromLatin1(file.readString(section, "PixelsPerInch", "").c_str());
    }
    std::optional<QRect> rect = parseRect(normPos);
    if (!rect || !form_)
        return false;
    // A placement made at another resolution keeps its size in inches.
    const int stored = toInt(ppi, 0);
    const int now = screenPixelsPerInch();
    if (stored > 0 && stored != now) {
        const auto scale = [&](int v) { return int(std::lround(double(v) * now / stored)); };
        rect =
            QRect(scale(rect->x()), scale(rect->y()), scale(rect->width()), scale(rect->height()));
    }
    form_->setWindowState(Form::State::Normal);
    watchFrame();
    QWidget *frame = form_->frame();
    // A window never comes back where the user cannot reach it (a screen or
    // an area larger than now).
    const QRect area = reachableArea(*frame);
    if (area.isValid() && !area.intersects(*rect))
        rect->moveTopLeft(area.topLeft());
    frame->setGeometry(*rect);
    normal_ = frame->geometry();
    switch (toInt(showCmd, kShowNormal)) {
    case kShowMinimized:
        form_->setWindowState(Form::State::Minimized);
        break;
    case kShowMaximized:
        form_->setWindowState(Form::State::Maximized);
        break;
    default:
        break;
    }
    capture();
    return true;
}

} // namespace korz
