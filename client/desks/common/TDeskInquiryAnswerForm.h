#pragma once
// The inquiry answer window of a desk on the screen: the inquiries other
// dealers sent to this dealer, one grid row each with three buttons laid over
// their cells (quote, withdraw, no quote), the refusal tool bar and the
// message bar. It shows the engine (engine/InquiryAnswerEngine) and turns the
// grid's, buttons' and keys' events into calls; the desk's profile gives the
// caption, the tag, the columns and the client width.
#include "components/grid/GridTypes.h"
#include "desks/common/engine/InquiryAnswerEngine.h"
#include "desks/common/frame/TDeskForm.h"

#include <map>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace korz
{

class TNuGrid;

class TDeskInquiryAnswerForm : public TDeskForm, public HoldsUnsavedWork
{
    Q_OBJECT
  public:
    // tag: the window's, from the main window's menu table.
    TDeskInquiryAnswerForm(const InquiryAnswerProfile &profile, int tag, QWidget *parent = nullptr);
    ~TDeskInquiryAnswerForm() override;

    InquiryAnswerEngine &engine() { return *engine_; }

    // Published handlers.
    void cmdSendClick(QPushButton *sender);
    void cmdCancelClick(QPushButton *sender);
    void cmdNoQuoteClick(QPushButton *sender);
    void cmdRejectClick();
    void cmdDeleteClick();
    void cboNoAskGrpChange(int index);
    void grdInquiryTopLeftChanged();

    // The row buttons of a grid row (nullptr when the row has none).
    struct RowButtons {
        QPushButton *quote = nullptr;
        QPushButton *withdraw = nullptr;
        QPushButton *noQuote = nullptr;
    };
    RowButtons buttonsOfRow(int row) const;
    int buttonRows() const { return int(buttons_.size()); }

    QLabel *Label1;
    QComboBox *cboNoAskGrp;
    QToolButton *cmdReject;
    QToolButton *cmdDelete;
    TNuGrid *grdInquiry;
    QLabel *pnlInfo;
    QLabel *Panel2;
    QLabel *Panel6;
    QLabel *Panel3;
    QLabel *Panel4;
    QWidget *pnlRight;

    std::intptr_t handleMessage(const WindowMessage &m) override;

    // The rates typed on the rows and not sent. The window's own close only
    // minimises it while there is anything to answer.
    Work UnsavedWork() override;
    std::vector<WorkKind> WorkKinds() const override;
    bool CloseKeepsWork() override { return engine_->CloseMinimises(); }

  protected:
    void DeskFormClose(CloseAction &action) override;
    void StopTimers() override;
    void keyPressEvent(QKeyEvent *event) override;
    // Alt+S, Alt+C, Alt+N, Alt+R and Alt+I; true when the key was the window's.
    bool FormKeyDown(int key, TShiftState shift);
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void refresh();
    void syncButtons();
    void placeButtons();
    void fitWidth();
    QPushButton *makeButton(int image, const QString &caption, const std::string &hint);

    std::unique_ptr<InquiryAnswerEngine> engine_;
    // The row buttons by the inquiry's hint (ticket and serial).
    std::map<std::string, RowButtons> buttons_;
    bool refreshing_ = false;
    bool created_ = false;
};

} // namespace korz
