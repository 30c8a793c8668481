#pragma once
// The logo window: small, fixed, above the others, without window buttons.
// It is made hidden at start-up and carries the instance title, so a later
// instance's request to come forward reaches the program through it.
#include "platform/widgets/Form.h"

class QLabel;

namespace korz
{

class TfrmLogo : public Form
{
    Q_OBJECT
  public:
    explicit TfrmLogo(QWidget *parent = nullptr);

    QLabel *Image1() const { return image1_; }
    QLabel *Label1() const { return label1_; }
    bool pictureLoaded() const { return pictureLoaded_; }

    // WM_BRINGTOFRONT restores the program's main window and brings it
    // forward; the logo itself stays as it is.
    std::intptr_t handleMessage(const WindowMessage &m) override;

    void FormClick() { Hide(); }

  protected:
    void mousePressEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

  private:
    QLabel *image1_;
    QLabel *label1_;
    bool pictureLoaded_ = false;
};

// 1 makes the logo window when there is none yet; 0 hides it.
void ShowLogoWindow(int show);
// The logo window of the run, nullptr before ShowLogoWindow(1).
TfrmLogo *LogoWindow();
// Frees the logo window (the main window's end).
void FreeLogoWindow();

} // namespace korz
