#pragma once
// The deal status bar stBarDealInfo: four panels of DealInfoPanels side by
// side; panels 0 to 2 draw their text centred in the text's colour, panel 3
// is plain text.
#include "core/main/DealInfoPanels.h"

#include <QWidget>

namespace korz
{

class DealInfoBar : public QWidget
{
    Q_OBJECT
  public:
    explicit DealInfoBar(QWidget *parent = nullptr);

    DealInfoPanels &Panels() { return panels_; }
    QRect PanelRect(int panel) const;
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *e) override;

  private:
    DealInfoPanels panels_;
};

} // namespace korz
