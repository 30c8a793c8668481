#pragma once
// A window's placement (position, size and state) kept across runs, as the RX
// Library's TFormPlacement keeps it: in a section of the per-user registry, or
// with the registry off in a section of an ini file (a window group's file).
// The per-user registry is an ini file through QSettings.
//
// Attached to a form, it restores the placement when the form is first shown
// and saves it when the form is destroyed. It follows the form's frame while
// it lives, so the last normal position is known also for a window closed
// maximised or minimised, and saving needs no live widget.
//
// The values and their names are TFormPlacement's, so a section written by
// the Windows program reads here and the other way round: Flags, ShowCmd
// (1 normal, 2 minimised, 3 maximised), PixelsPerInch, MinMaxPos and NormPos
// ("left,top,right,bottom", right and bottom exclusive).
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <string>

namespace korz
{

class Form;

class FormPlacement : public QObject
{
    Q_OBJECT
  public:
    // section: the registry section, "\" between its levels
    // ("BOND\NewQuote\FormPlacement").
    FormPlacement(Form &form, const QString &section);
    ~FormPlacement() override;

    // Where the per-user registry lives; set by the main window at start-up.
    // Default: "registry.ini" in the configuration folder of AppFolders::current().
    static void setRegistryFile(const QString &path);
    static QString registryFile();

    // The store, switched the way the windows switch TFormPlacement's.
    QString IniSection;
    std::string IniFileName; // used with UseRegistry off
    bool UseRegistry = true;
    // Off: neither the first show restores nor the destruction saves.
    bool Active = true;

    // Writes the placement into the current store; false when it could not.
    bool SaveFormPlacement();
    // Applies a stored placement; false when the store holds none (the window
    // stays where it is).
    bool RestoreFormPlacement();

    // The first show found a stored placement and applied it.
    bool RestoredAtShow() const { return restoredAtShow_; }

    // As last seen: the normal position of the frame and its state.
    QRect NormalRect() const { return normal_; }
    int ShowCmd() const { return showCmd_; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void watchFrame();
    void capture();
    bool write() const;

    QPointer<Form> form_;
    bool mdiChild_;
    QPointer<QWidget> frame_;
    QRect normal_;
    int showCmd_ = 1;
    bool restored_ = false;
    bool restoredAtShow_ = false;
};

} // namespace korz
