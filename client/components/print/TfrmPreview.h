#pragma once
// The print preview window: shows the recorder's pages one at a time, lets the
// user page, zoom, show an inch grid and print. All state lives in
// PreviewModel; this class only shows it and forwards input.
#include "components/print/PreviewModel.h"
#include "platform/widgets/Form.h"

#include <array>

class QLabel;
class QProgressBar;
class QScrollArea;
class QTimer;
class QToolButton;

namespace korz
{

class TEkPrinter;

class TfrmPreview : public Form
{
    Q_OBJECT
  public:
    TfrmPreview(TEkPrinter &printer, QWidget *parent = nullptr);
    ~TfrmPreview() override;

    PreviewModel &model() { return m_model; }

    QToolButton *btnFirst = nullptr;
    QToolButton *btnPrior = nullptr;
    QToolButton *btnNext = nullptr;
    QToolButton *btnLast = nullptr;
    QToolButton *btnPrint = nullptr;
    QToolButton *btnPageWidth = nullptr;
    QToolButton *btnFullPage = nullptr;
    QToolButton *btnShowGrid = nullptr;
    QToolButton *btnClose = nullptr;
    QWidget *Panel1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QScrollArea *sb = nullptr;
    QWidget *PaintBox1 = nullptr;
    QTimer *Timer1 = nullptr;
    std::array<QLabel *, PreviewModel::kStatusPanels> StatusBar1{};

    void btnFullPageClick();
    void btnPageWidthClick();

  protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    class PaintBox;
    friend class PaintBox;

    void refresh();
    void placePaintBox();
    void paintBoxMouseDown(Qt::MouseButton button, const QPoint &pos);

    TEkPrinter &m_printer;
    PreviewModel m_model;
    QWidget *m_sheet = nullptr;
    // The model's box (visible coordinates) as last placed; the user's own
    // scrolling moves the box without the model knowing.
    QRect m_placedBox;
    // The first layout follows the window to its maximised size until the user
    // picks a layout or zooms.
    bool m_autoFit = true;
};

} // namespace korz
