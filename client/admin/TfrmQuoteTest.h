#pragma once
// The quote load generator of the hidden test menu: a panel per product with
// its interval, "開始", "結束", the count of the records sent and the last
// one's summary. It shows the engine (engine/QuoteLoadEngine); the runs send
// on threads of their own.
#include "admin/engine/QuoteLoadEngine.h"
#include "desks/common/frame/TDeskForm.h"

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korz
{

class TfrmQuoteTest : public TDeskForm
{
    Q_OBJECT
  public:
    explicit TfrmQuoteTest(QWidget *parent = nullptr);
    ~TfrmQuoteTest() override;

    QuoteLoadEngine &engine() { return *engine_; }

    // Published handlers (product 1 to 4).
    void btnStartClick(int product);
    void btnEndClick(int product) { engine_->End(product); }

    // By product 1 to 4 (index 0 unused): edit1, Edit2 ..., btnStart1 ...,
    // lblCount1, lblCount2, lblcount3, lblcount4, p1 ... p4.
    std::array<QLineEdit *, 5> edits{};
    std::array<QPushButton *, 5> starts{}, ends{};
    std::array<QLabel *, 5> counts{}, panels{};

  protected:
    void DeskFormClose(CloseAction &action) override { action = CloseAction::Free; }
    void StopTimers() override { engine_->Close(); }

  private:
    void showProduct(int product);

    std::unique_ptr<QuoteLoadEngine> engine_;
};

} // namespace korz
