/*
 * Builds the table of scripted cases that the unsaved-work end-to-end tests run against the desk
 * and admin windows. Each WorkRow pairs a window class and its menu item with the message line
 * expected while work is unsaved. Its make step drives real key and mouse events to leave work
 * unsent, its kept check confirms that work is still shown, and its undo step puts the original
 * value back, sometimes typed in another form. Shared helpers send keys to a grid's open in-place
 * editor and flush posted events after each step, so widgets settle before the next check. Values
 * that make records for undo live in a shared_ptr captured by both, so make must run before undo.
 */
#include "UnsavedWorkRows.h"

#include "MainWindowDriving.h"
#include "QuoteWindowDriving.h"
#include "ScriptedMessageBoxes.h"
#include "admin/TfrmBpRange.h"
#include "admin/TfrmBrokerGRP.h"
#include "admin/TfrmQuota.h"
#include "admin/TfrmUserMaintain.h"
#include "components/grid/TInplaceEdit.h"
#include "components/nugrid/TNuGrid.h"
#include "components/rosegrid/TRCGrid.h"
#include "components/rosegrid/TRoseColoredGrid.h"
#include "components/rosegrid/TRxInplaceEdit.h"
#include "desks/bondforward/TfrmForInquiry.h"
#include "desks/bondoption/TfrmOptInquiry.h"
#include "desks/common/TDeskInquiryAnswerForm.h"
#include "desks/common/TDeskInquiryForm.h"
#include "desks/common/TDeskQuoteForm.h"
#include "desks/fra/TfrmFraInquiry.h"
#include "desks/fra/engine/FraInquiryProfile.h"
#include "desks/irs/TfrmIrsInquiry.h"
#include "platform/Clock.h"
#include "platform/widgets/CurrencyEdit.h"
#include "platform/widgets/DatePicker.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace korz;

namespace korztest
{
// Named: the unity build puts the test files of the area in one unit.
namespace unsaved_rows
{

// Source literals here hold UTF-8 bytes. This decodes them so Chinese text reaches widgets and
// comparisons as real characters.
QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

std::string weeksAhead(int weeks)
{
    // Reads the system date, not Clock, and formats it as yyyyMMdd. For example, weeksAhead(2)
    // gives the date 14 days after today.
    return QDate::currentDate().addDays(7 * weeks).toString("yyyyMMdd").toStdString();
}

// What an edit shows, typed over: all of it selected, then the keys.
void retype(QLineEdit *e, const QString &keys)
{
    // Focus first, then selectAll, so the first typed key replaces the whole text instead of
    // inserting into it.
    e->setFocus();
    e->selectAll();
    // Typing nothing would leave the selection in place. Backspace clears it instead, so an empty
    // value really empties the edit.
    if (keys.isEmpty())
        QTest::keyClick(e, Qt::Key_Backspace);
    typeKeys(e, keys);
}

// The grid's open editor, typed over.
void retypeCell(TMyCustomGrid *g, const QString &keys)
{
    // An ASSERT in a void helper only returns from the helper. Callers wrap it in
    // ASSERT_NO_FATAL_FAILURE when they must stop too.
    ASSERT_TRUE(g->InplaceEditor() && g->InplaceEditor()->isVisible());
    retype(g->InplaceEditor(), keys);
}

// ---- 證券商群組設定

QListWidgetItem *dealerIn(QListWidget *list, const char *code)
{
    // Matches by prefix, so the code alone finds an item whose text goes on after it. Any count
    // other than one gives null, and moveDealer then fails on its assert.
    const QList<QListWidgetItem *> found = list->findItems(code, Qt::MatchStartsWith);
    return found.size() == 1 ? found.front() : nullptr;
}

// A dealer moved from one list to the other by the page's button.
void moveDealer(BrokerGroupPage *p, const char *code, bool in)
{
    // Moving in takes the dealer from lstAll and presses moves[0]. Moving out takes it from
    // lstSelected and presses moves[2].
    QListWidget *from = in ? p->lstAll : p->lstSelected;
    QListWidgetItem *item = dealerIn(from, code);
    ASSERT_NE(item, nullptr) << code;
    // Without clearing, an earlier selection in the same list would be moved along with this
    // dealer.
    from->clearSelection();
    QTest::mouseClick(from->viewport(), Qt::LeftButton, Qt::NoModifier,
                      from->visualItemRect(item).center());
    QTest::mouseClick(p->moves[in ? 0 : 2], Qt::LeftButton);
    // The button's effect may arrive by posted events, so they are flushed before the lists are
    // read.
    runPosted();
}

// begin puts page `tab` into an editing state, and make then moves dealer 0002 in. kept holds
// while 0002 is selected and Send is enabled. undo moves 0002 back out.
WorkRow groupRow(WorkKind kind, const char *how, int tab,
                 std::function<void(TfrmBrokerGRP &, BrokerGroupPage *)> begin)
{
    return {"TfrmBrokerGRP",
            "mnuBrokerGrp",
            "組合已變更！尚未申報",
            kind,
            how,
            true,
            false,
            [=](WorkContext &, Form &f) {
                auto &w = static_cast<TfrmBrokerGRP &>(f);
                // If begin fails fatally, make stops here rather than moving a dealer on a page in
                // the wrong state.
                ASSERT_NO_FATAL_FAILURE(begin(w, w.page(tab)));
                moveDealer(w.page(tab), "0002", true);
            },
            [=](Form &f) {
                BrokerGroupPage *p = static_cast<TfrmBrokerGRP &>(f).page(tab);
                return dealerIn(p->lstSelected, "0002") &&
                       p->buttons[size_t(GroupButton::Send)]->isEnabled();
            },
            [=](WorkContext &, Form &f) {
                moveDealer(static_cast<TfrmBrokerGRP &>(f).page(tab), "0002", false);
            }};
}

// ---- 交易額度

struct QuotaCell {
    // Page and column of the cell that is edited. The row is always kQuotaFirstRow.
    int page, col;
    const char *typed;
    // For example, typed "60" is shown as "60.0" once Return commits it. With the editor left
    // open, shown equals typed.
    const char *shown; // as the cell shows it once entered
};

// With enter set, the typed value is committed to the cell with Return. Otherwise it stays only in
// the open RxEditor. `loaded` keeps the cell's text from before typing so undo can restore it.
WorkRow quotaRow(WorkKind kind, const char *how, QuotaCell c, bool enter)
{
    auto loaded = std::make_shared<QString>();
    const auto grid = [c](Form &f) -> TRCGrid * {
        return static_cast<TfrmQuota &>(f).grid(c.page);
    };
    return {"TfrmQuota",
            "mnuQuota",
            "額度已變更！尚未申報",
            kind,
            how,
            true,
            false,
            [=](WorkContext &, Form &f) {
                auto &w = static_cast<TfrmQuota &>(f);
                // Waits until the engine is idle and the page has more than three rows, so the
                // first quota row holds loaded data.
                ASSERT_TRUE(waitFor(
                    [&] { return !w.engine().busy() && w.engine().page(c.page).rowCount() > 3; }));
                w.PageControl1->setCurrentIndex(c.page);
                runPosted();
                TRCGrid *g = grid(f);
                *loaded = QString::fromStdString(g->Cells(c.col, kQuotaFirstRow));
                g->setFocus();
                g->GotoCell(c.col, kQuotaFirstRow);
                // typeKeys sends each key to the grid, or to its in-place editor once one is
                // visible.
                typeKeys(g, utf8(c.typed));
                if (enter) {
                    // Return goes to whatever has focus, which may be an editor that the typing
                    // opened rather than the grid itself.
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                    runPosted();
                }
            },
            [=](Form &f) {
                TRCGrid *g = grid(f);
                // With no Return, the work exists only in the editor, so kept reads the editor's
                // text and not the cell.
                if (!enter)
                    return g->RxEditor() && g->RxEditor()->isVisible() &&
                           g->RxEditor()->text() == utf8(c.typed);
                return g->Cells(c.col, kQuotaFirstRow) == c.shown;
            },
            [=](WorkContext &, Form &f) {
                TRCGrid *g = grid(f);
                if (!enter) {
                    // Typed back over the open editor.
                    ASSERT_NO_FATAL_FAILURE(retype(g->RxEditor(), *loaded));
                    return;
                }
                // The committed case repeats make's path: go to the cell, type the loaded text,
                // commit with Return.
                g->setFocus();
                g->GotoCell(c.col, kQuotaFirstRow);
                typeKeys(g, *loaded);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                runPosted();
            }};
}

// ---- the inquiry windows

WorkRow inquiryRow(const char *cls, const char *item, WorkKind kind, const char *how,
                   std::function<void(TDeskInquiryForm &)> make,
                   std::function<bool(TDeskInquiryForm &)> kept,
                   std::function<void(TDeskInquiryForm &)> undo)
{
    // Casts the Form to TDeskInquiryForm so each row's lambdas can use the inquiry window's
    // members. Every inquiry row shares this message line.
    return {cls,
            item,
            "詢價單尚未送出！",
            kind,
            how,
            true,
            false,
            [=](WorkContext &, Form &f) { make(static_cast<TDeskInquiryForm &>(f)); },
            [=](Form &f) { return kept(static_cast<TDeskInquiryForm &>(f)); },
            [=](WorkContext &, Form &f) { undo(static_cast<TDeskInquiryForm &>(f)); }};
}

// The amount typed over what the window opened with, then its value typed
// back in another form.
WorkRow inquiryAmount(const char *cls, const char *item)
{
    // For example, an opened value of 5 is typed back as "5.00". That is the same value as the
    // original, in another text form.
    auto opened = std::make_shared<double>();
    return inquiryRow(
        cls, item, WorkKind::InquiryAmount, "an amount typed",
        [=](TDeskInquiryForm &w) {
            *opened = w.edtMoney->value();
            retype(w.edtMoney, utf8("7"));
        },
        [](TDeskInquiryForm &w) { return w.edtMoney->value() == 7; },
        [=](TDeskInquiryForm &w) { retype(w.edtMoney, QString::number(*opened, 'f', 2)); });
}

WorkRow inquiryTarget(const char *cls, const char *item)
{
    // Holds the combo index the window opened with, for kept and undo.
    auto opened = std::make_shared<int>();
    return inquiryRow(
        cls, item, WorkKind::InquiryTarget, "another counterparty chosen",
        [=](TDeskInquiryForm &w) {
            // The combo needs at least two entries, or no other counterparty can be chosen.
            ASSERT_GT(w.cboBrokerName->count(), 1);
            *opened = w.cboBrokerName->currentIndex();
            // Picks the next entry and wraps to the first one. With a count of 3 and opened index
            // 2, index 0 is chosen.
            w.cboBrokerName->setCurrentIndex((*opened + 1) % w.cboBrokerName->count());
        },
        [=](TDeskInquiryForm &w) { return w.cboBrokerName->currentIndex() != *opened; },
        [=](TDeskInquiryForm &w) { w.cboBrokerName->setCurrentIndex(*opened); });
}

// A valid inquiry of the desk asked of firm 0002 and taken by korzgw; then
// typed over, and typed back as it was sent, in another form.
WorkRow inquirySent(const char *cls, const char *item, WorkKind kind, const char *how,
                    std::function<void(TDeskInquiryForm &)> contract,
                    std::function<void(TDeskInquiryForm &)> make,
                    std::function<bool(TDeskInquiryForm &)> kept,
                    std::function<void(TDeskInquiryForm &)> undo)
{
    // Chooses the counterparty starting with "0002   " or, failing that, the "****" entry. It then
    // sets the contract, types amount 5 and sends. After the send is accepted, make applies its
    // edit on top.
    return inquiryRow(
        cls, item, kind, how,
        [=](TDeskInquiryForm &w) {
            int target = w.cboBrokerName->findText(utf8("0002   "), Qt::MatchStartsWith);
            if (target < 0)
                target = w.cboBrokerName->findText(utf8("****   主要報價商"));
            ASSERT_GE(target, 0);
            w.cboBrokerName->setCurrentIndex(target);
            ASSERT_NO_FATAL_FAILURE(contract(w));
            retype(w.edtMoney, utf8("5"));
            w.cmdInquiryClick();
            // QPointer turns null if the window is destroyed during the wait, so the condition
            // stops before touching w.
            const QPointer<TDeskInquiryForm> alive(&w);
            ASSERT_TRUE(waitFor([&] { return alive && w.engine().inquiryAccepted(); }))
                << w.pnlInfo->text().toStdString();
            // Right after acceptance the window must report no unsaved work. EXPECT lets the row
            // go on so the edit is still tested.
            EXPECT_TRUE(w.UnsavedWorkLine().isEmpty()) << w.UnsavedWorkLine().toStdString();
            make(w);
        },
        kept, undo);
}

// Sent with amount 5, typed over as 6, and typed back as 5.
WorkRow inquirySentAmount(const char *cls, const char *item,
                          std::function<void(TDeskInquiryForm &)> contract)
{
    return inquirySent(
        cls, item, WorkKind::InquiryAmount, "the amount of an inquiry sent, typed over", contract,
        [](TDeskInquiryForm &w) { retype(w.edtMoney, utf8("6")); },
        [](TDeskInquiryForm &w) { return w.edtMoney->value() == 6; },
        [](TDeskInquiryForm &w) { retype(w.edtMoney, utf8("5")); });
}

// An inquiry sent and taken by korzgw, its amount typed over and sent again
// in its place, which korzgw refuses ("新增詢價失敗！"): what it holds is
// still the first one, and the amount typed is work not sent. Typed back
// to the first one's amount, it is none.
WorkRow inquiryRefused(const char *cls, const char *item, const std::string &newCode,
                       std::function<void(TDeskInquiryForm &)> contract)
{
    // A copy of the sent-amount row with only how and make replaced. kept still checks for 6, and
    // undo still types 5 back.
    const WorkRow sent = inquirySentAmount(cls, item, contract);
    WorkRow row = sent;
    row.how = "the amount of an inquiry sent, typed over, its sending refused";
    row.make = [=](WorkContext &ctx, Form &f) {
        // The captured copy of the sent row's make runs first, so the inquiry is sent and accepted
        // before the refusal is armed.
        ASSERT_NO_FATAL_FAILURE(sent.make(ctx, f));
        auto &w = static_cast<TDeskInquiryForm &>(f);
        // Arms a refusal for the next request with newCode, with 9999 as the given value. The
        // context must answer "OK".
        ASSERT_EQ(ctx.command("fail " + newCode + " 9999"), "OK");
        // The first one withdrawn for it (Yes), then korzgw's refusal.
        ScriptedMessageBoxes boxes;
        // Answers are used in order: Yes for the first box, then Ok for the second.
        boxes.answer(mrYes).answer(mrOk);
        w.cmdInquiryClick();
        const QPointer<TDeskInquiryForm> alive(&w);
        // Waits for the failure text on the panel and for both boxes to have been answered. On
        // timeout it prints the panel text and the context's log.
        ASSERT_TRUE(waitFor([&] {
            return alive && w.pnlInfo->text() == utf8("新增詢價失敗！") && boxes.count() == 2;
        })) << w.pnlInfo->text().toStdString()
            << "\n"
            << ctx.log();
    };
    return row;
}

// Lets each contract lambda take the concrete window type. The static_cast assumes that the window
// opened for cls is a W.
template <class W>
WorkRow contractRow(const char *cls, const char *item, const char *how,
                    std::function<void(W &)> make, std::function<bool(W &)> kept,
                    std::function<void(W &)> undo)
{
    return inquiryRow(
        cls, item, WorkKind::InquiryContract, how,
        [=](TDeskInquiryForm &w) { make(static_cast<W &>(w)); },
        [=](TDeskInquiryForm &w) { return kept(static_cast<W &>(w)); },
        [=](TDeskInquiryForm &w) { undo(static_cast<W &>(w)); });
}

// Types the start month as a dealer does: its key up names the end month.
void fraMonth(TfrmFraInquiry &w, const char *month)
{
    // selectAll, so the typed month replaces the old one. keyClicks sends all of its keys before
    // the flush.
    w.edtM1->setFocus();
    w.edtM1->selectAll();
    QTest::keyClicks(w.edtM1, utf8(month));
    // Posted events are flushed so the end month shows before anything reads it.
    runPosted();
}

void comboTyped(QComboBox *c, const char *text)
{
    // Needs an editable combo, since only an editable combo has a line edit.
    retype(c->lineEdit(), utf8(text));
}

// ---- the inquiry answer windows

// korzgw's inquirer asks; the new row's number once it shows.
int asked(WorkContext &ctx, TDeskInquiryAnswerForm &w, const std::string &ask)
{
    // Counts inquiries before the command, so exactly one new one is awaited.
    const size_t before = w.engine().inquiries().size();
    const std::string answer = ctx.command(ask);
    // The reply must begin with "OK ". EXPECT only records the failure, and the wait below then
    // times out.
    EXPECT_EQ(answer.compare(0, 3, "OK "), 0) << answer;
    EXPECT_TRUE(waitFor([&] { return w.engine().inquiries().size() == before + 1; })) << ctx.log();
    // The new count is returned as the row number. If the wait failed, this is the old count,
    // which answerRow's ASSERT_GT catches when it is 0.
    return int(w.engine().inquiries().size());
}

struct AnswerPlace {
    // A shared_ptr so the copies of the lambdas in make, kept and undo all see the row that make
    // sets. A const AnswerPlace still allows writes through the pointer.
    std::shared_ptr<int> row = std::make_shared<int>(0);
};

// amount picks the amount column of side 0 instead of its rate column. With quoteFirst, typedBack
// is first quoted and sent, and typed is then entered over it. undo types typedBack into the
// editor that is still open, and an empty typedBack clears it.
WorkRow answerRow(const char *cls, const char *item, WorkKind kind, const char *how,
                  std::string ask, bool amount, const char *typed, bool quoteFirst,
                  const char *typedBack)
{
    const AnswerPlace at;
    const auto col = [amount](TDeskInquiryAnswerForm &w) {
        return amount ? w.engine().grid().amount(0) : w.engine().grid().rate(0);
    };
    return {cls,
            item,
            "報價尚未送出！",
            kind,
            how,
            false,
            false,
            [=](WorkContext &ctx, Form &f) {
                auto &w = static_cast<TDeskInquiryAnswerForm &>(f);
                *at.row = asked(ctx, w, ask);
                ASSERT_GT(*at.row, 0);
                if (quoteFirst) {
                    // The quote is sent from the row's own button, and the wait lasts until the
                    // row's state cell reads "已報價".
                    clickCell(w.grdInquiry, w.engine().grid().rate(0), *at.row);
                    typeKeys(w.grdInquiry, utf8(typedBack));
                    QPushButton *send = w.buttonsOfRow(*at.row).quote;
                    ASSERT_NE(send, nullptr);
                    QTest::mouseClick(send, Qt::LeftButton);
                    ASSERT_TRUE(waitFor([&] {
                        return w.grdInquiry->CellText(w.engine().grid().state(0), *at.row) ==
                               utf8("已報價");
                    })) << ctx.log();
                }
                clickCell(w.grdInquiry, col(w), *at.row);
                // A click may already open the cell's editor. If it did, its text is typed over.
                // If not, typing starts the edit.
                if (w.grdInquiry->InplaceEditor() && w.grdInquiry->InplaceEditor()->isVisible())
                    retypeCell(w.grdInquiry, utf8(typed));
                else
                    typeKeys(w.grdInquiry, utf8(typed));
            },
            [=](Form &f) {
                auto &w = static_cast<TDeskInquiryAnswerForm &>(f);
                // Compares the engine's text for the cell with the typed string itself.
                return w.engine().cell(col(w), *at.row) == typed;
            },
            [=](WorkContext &, Form &f) {
                auto &w = static_cast<TDeskInquiryAnswerForm &>(f);
                // retypeCell asserts that the editor is still open, so undo only works while
                // make's edit has not been committed.
                retypeCell(w.grdInquiry, utf8(typedBack));
            }};
}

// ---- the quote windows

WorkRow quoteRow(const char *cls, const char *item, WorkKind kind, const char *how, int row,
                 std::vector<const char *> keys, const char *rate)
{
    // For QuoteRateToFollow, a quantity of 5 is keyed and entered, and the entry waits for its
    // rate. For other kinds, the rate is typed into the rate cell and left in the open editor.
    const bool pair = kind == WorkKind::QuoteRateToFollow;
    return {cls,
            item,
            "報價尚未送出！",
            kind,
            how,
            true,
            true,
            [=](WorkContext &, Form &f) {
                auto &w = static_cast<TDeskQuoteForm &>(f);
                // The keys fill columns 0, 1 and so on of the row, in order, before the quoted
                // cell is clicked.
                for (size_t k = 0; k < keys.size(); ++k)
                    editQuoteCell(w.engine(), int(k), row, keys[k]);
                const QuoteSide &side = w.engine().profile().sides[0];
                clickCell(w.DataGrid, pair ? side.quantityColumn : side.rateColumn, row);
                if (!pair) {
                    typeKeys(w.DataGrid, utf8(rate));
                    return;
                }
                // A quantity first: the editor moves on to the side's rate.
                typeKeys(w.DataGrid, utf8("5"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                runPosted();
                runPosted();
            },
            [=](Form &f) {
                auto &w = static_cast<TDeskQuoteForm &>(f);
                // With no edit open there is nothing unsaved in either case, so kept is false.
                if (!w.DataGrid->Editing())
                    return false;
                if (pair)
                    return w.engine().entry().editStep() == QuoteEntry::EditStep::RateToFollow &&
                           w.DataGrid->Col() == w.engine().profile().sides[0].rateColumn;
                return w.DataGrid->RxEditor()->text() == utf8(rate);
            },
            [=](WorkContext &, Form &f) {
                auto &w = static_cast<TDeskQuoteForm &>(f);
                if (pair) {
                    // The pair given up: the rate's edit cancelled.
                    QTest::keyClick(w.DataGrid->RxEditor(), Qt::Key_Escape);
                    runPosted();
                    return;
                }
                // An empty value clears the editor with Backspace over the selection.
                retype(w.DataGrid->RxEditor(), QString());
            }};
}

// A rate quoted and taken by korzgw, its cell edited again: typed over,
// then its value typed back in the form it was typed.
WorkRow quoteSentRow(const char *cls, const char *item, int row, std::vector<const char *> keys,
                     const char *rate)
{
    // The rate is sent and taken first. The cell is then edited again to "1.7". undo types the
    // rate in its typed form, which differs from the form the host shows.
    const auto rateCol = [](TDeskQuoteForm &w) { return w.engine().profile().sides[0].rateColumn; };
    return {cls,
            item,
            "報價尚未送出！",
            WorkKind::QuoteCell,
            "the rate of a quote taken, typed over",
            true,
            true,
            [=](WorkContext &ctx, Form &f) {
                auto &w = static_cast<TDeskQuoteForm &>(f);
                for (size_t k = 0; k < keys.size(); ++k)
                    editQuoteCell(w.engine(), int(k), row, keys[k]);
                clickCell(w.DataGrid, rateCol(w), row);
                typeKeys(w.DataGrid, utf8(rate));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                // Taken means the side has a ticket and a saved rate, and no request is pending.
                ASSERT_TRUE(waitFor([&] {
                    const QuoteSideState &st = w.engine().model().side(row, 0);
                    return !st.ticket.empty() && !st.savedRate.empty() &&
                           !w.engine().requests().pending();
                })) << ctx.log();
                runPosted();
                // The host reformats the rate, so the cell no longer matches the typed text. This
                // is why undo tests a value typed back in another form.
                ASSERT_NE(w.engine().model().text(rateCol(w), row), rate); // as the host shows it
                clickCell(w.DataGrid, rateCol(w), row);
                typeKeys(w.DataGrid, utf8("1.7"));
            },
            [=](Form &f) {
                auto &w = static_cast<TDeskQuoteForm &>(f);
                return w.DataGrid->Editing() && w.DataGrid->RxEditor()->text() == "1.7";
            },
            [=](WorkContext &, Form &f) {
                retype(static_cast<TDeskQuoteForm &>(f).DataGrid->RxEditor(), utf8(rate));
            }};
}

} // namespace unsaved_rows

using namespace unsaved_rows;

// Five passes, because handling one posted event can post more. Only posted events are delivered
// here, not timers or native input.
void runPosted()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendPostedEvents();
}

void typeKeys(QWidget *w, const QString &keys)
{
    // One character at a time. The target is chosen again for each key, because the first key can
    // open the grid's editor, and later keys must go to that editor.
    for (QChar k : keys) {
        QWidget *to = w;
        if (auto *g = qobject_cast<TMyCustomGrid *>(w))
            if (g->InplaceEditor() && g->InplaceEditor()->isVisible())
                to = g->InplaceEditor();
        // ASCII goes through QTest. Other characters are sent as raw press and release events that
        // carry the text with Key_unknown.
        if (k.unicode() < 0x80) {
            QTest::keyClicks(to, QString(k));
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(k));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(k));
            QApplication::sendEvent(to, &press);
            QApplication::sendEvent(to, &release);
        }
        runPosted();
    }
}

void clickCell(TMyCustomGrid *g, int col, int row)
{
    g->setFocus();
    // Clicks the middle of the cell's rectangle in viewport coordinates. The halves are rounded
    // down by integer division.
    const TRect r = g->CellRect(col, row);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    runPosted();
}

std::vector<WorkRow> workRows()
{
    // The dates are computed once for all rows. forDate is two weeks ahead, optDate four weeks,
    // and inTwoWeeks comes from Clock rather than the system date.
    const std::string forDate = weeksAhead(2), optDate = weeksAhead(4);
    const QDate inTwoWeeks = Clock::now().date().addDays(14);
    return {
        // 修改 the FRA quote group 銀行同業 and move 0002 into it.
        groupRow(WorkKind::GroupModified, "修改 銀行同業, 0002 moved in", 0,
                 [](TfrmBrokerGRP &, BrokerGroupPage *p) {
                     // The group name is typed into the combo's line edit and confirmed with
                     // Return before Modify is pressed.
                     QLineEdit *box = p->cboGroup->lineEdit();
                     box->setFocus();
                     box->selectAll();
                     typeKeys(box, utf8("銀行同業"));
                     QTest::keyClick(box, Qt::Key_Return);
                     QTest::mouseClick(p->buttons[size_t(GroupButton::Modify)], Qt::LeftButton);
                 }),
        groupRow(WorkKind::GroupAdded, "新增 an inquiry group, 0002 moved in", 1,
                 [](TfrmBrokerGRP &w, BrokerGroupPage *p) {
                     // The tab is switched first, so Add acts on page 1.
                     w.PageControl->setCurrentIndex(1);
                     QTest::mouseClick(p->buttons[size_t(GroupButton::Add)], Qt::LeftButton);
                 }),
        groupRow(WorkKind::SuspendedList, "修改 the bond forward suspended list, 0002 moved in",
                 SuspendedListEngine::kTab,
                 [](TfrmBrokerGRP &w, BrokerGroupPage *p) {
                     // After pnlFraClick(2) and the tab switch, Modify is pressed only once the
                     // engine is Idle and the button is enabled.
                     w.pnlFraClick(2);
                     w.PageControl->setCurrentIndex(SuspendedListEngine::kTab);
                     ASSERT_TRUE(waitFor([&] {
                         return w.engine().special().state() == SuspendedState::Idle &&
                                p->buttons[size_t(GroupButton::Modify)]->isEnabled();
                     }));
                     QTest::mouseClick(p->buttons[size_t(GroupButton::Modify)], Qt::LeftButton);
                 }),
        // dealer1's FRA quota; 0002's FRA quota.
        quotaRow(WorkKind::TraderQuota, "a trader's quota typed and entered",
                 {QuotaEngine::kTraderPage, 3, "60", "60.0"}, true),
        quotaRow(WorkKind::TraderQuota, "a trader's quota typed, its editor open",
                 {QuotaEngine::kTraderPage, 3, "60", "60"}, false),
        quotaRow(WorkKind::DealerQuota, "a dealer's quota typed and entered",
                 {QuotaEngine::kDealerPage, 1, "70", "70.0"}, true),
        // A user's name changed in 修改; a user begun in 新增.
        {"TfrmUserMaintain", "mnuUserMaintain", "使用者資料已變更！尚未申報",
         WorkKind::UserModified, "a user's name changed in 修改", true, false,
         [](WorkContext &, Form &f) {
             // Waits for Browsing, since Modify is pressed from that state.
             auto &w = static_cast<TfrmUserMaintain &>(f);
             ASSERT_TRUE(waitFor([&] { return w.engine().state() == UserState::Browsing; }));
             QTest::mouseClick(w.btnUserModify, Qt::LeftButton);
             w.edtName->setFocus();
             // end(false) puts the cursor after the name with no selection, so "X" is appended.
             // One Backspace undoes it.
             w.edtName->end(false);
             typeKeys(w.edtName, utf8("X"));
         },
         [](Form &f) { return static_cast<TfrmUserMaintain &>(f).edtName->text().endsWith('X'); },
         [](WorkContext &, Form &f) {
             QTest::keyClick(static_cast<TfrmUserMaintain &>(f).edtName, Qt::Key_Backspace);
         }},
        {"TfrmUserMaintain", "mnuUserMaintain", "使用者資料已變更！尚未申報", WorkKind::UserAdded,
         "a user's ID typed in 新增", true, false,
         [](WorkContext &, Form &f) {
             auto &w = static_cast<TfrmUserMaintain &>(f);
             ASSERT_TRUE(waitFor([&] { return w.engine().state() == UserState::Browsing; }));
             QTest::mouseClick(w.btnUserAddNew, Qt::LeftButton);
             // Pressing Add must switch to Adding at once, before the ID is typed.
             ASSERT_EQ(w.engine().state(), UserState::Adding);
             w.edtUser_ID->setFocus();
             w.edtUser_ID->end(false);
             // Two characters are typed, so undo presses Backspace twice.
             typeKeys(w.edtUser_ID, utf8("u9"));
         },
         [](Form &f) {
             return static_cast<TfrmUserMaintain &>(f).edtUser_ID->text().endsWith("u9");
         },
         [](WorkContext &, Form &f) {
             auto &w = static_cast<TfrmUserMaintain &>(f);
             QTest::keyClick(w.edtUser_ID, Qt::Key_Backspace);
             QTest::keyClick(w.edtUser_ID, Qt::Key_Backspace);
         }},
        // A company range typed by the manager, then its value typed back
        // with a leading 0; its own close sends it.
        [] {
            // held keeps the company value the window loaded. The assert makes sure typing "7" is
            // a real change. undo types a leading 0, so "12" comes back as "012".
            auto held = std::make_shared<QString>();
            return WorkRow{
                "TfrmBpRange",
                "mnuBpRange",
                "公司報價範圍已變更！尚未送出",
                WorkKind::CompanyRange,
                "a company range typed",
                false,
                false,
                [=](WorkContext &, Form &f) {
                    auto &w = static_cast<TfrmBpRange &>(f);
                    ASSERT_TRUE(waitFor([&] { return !w.engine().rangeList().empty(); }));
                    *held = w.edtCompany[0]->text();
                    ASSERT_NE(*held, "7");
                    retype(w.edtCompany[0], utf8("7"));
                },
                [](Form &f) { return static_cast<TfrmBpRange &>(f).edtCompany[0]->text() == "7"; },
                [=](WorkContext &, Form &f) {
                    retype(static_cast<TfrmBpRange &>(f).edtCompany[0], "0" + *held);
                }};
        }(),
        inquiryAmount("TfrmFraInquiry", "mnuFraInquiry"),
        inquiryAmount("TfrmIrsInquiry", "mnuIRSInquiry"),
        inquiryAmount("TfrmForInquiry", "mnuForInquiry"),
        inquiryAmount("TfrmOptInquiry", "mnuOptInquiry"),
        inquiryTarget("TfrmFraInquiry", "mnuFraInquiry"),
        inquiryTarget("TfrmIrsInquiry", "mnuIRSInquiry"),
        inquiryTarget("TfrmForInquiry", "mnuForInquiry"),
        inquiryTarget("TfrmOptInquiry", "mnuOptInquiry"),
        // The FRA window opens on no contract its months can be typed back to.
        inquirySent(
            "TfrmFraInquiry", "mnuFraInquiry", WorkKind::InquiryContract,
            "the start month of an inquiry sent, typed over",
            [](TDeskInquiryForm &w) { fraMonth(static_cast<TfrmFraInquiry &>(w), "1"); },
            [](TDeskInquiryForm &w) { fraMonth(static_cast<TfrmFraInquiry &>(w), "2"); },
            [](TDeskInquiryForm &w) {
                // After start month 2 is typed, kept reads the end month that appeared and expects
                // "5". undo types the start month as "01", not "1".
                return static_cast<TfrmFraInquiry &>(w).edtM2->text() == "5";
            },
            [](TDeskInquiryForm &w) { fraMonth(static_cast<TfrmFraInquiry &>(w), "01"); }),
        contractRow<TfrmIrsInquiry>(
            "TfrmIrsInquiry", "mnuIRSInquiry", "the years typed",
            [](TfrmIrsInquiry &w) { comboTyped(w.cboYear, "3"); },
            [](TfrmIrsInquiry &w) { return w.cboYear->currentText() == "3"; },
            [](TfrmIrsInquiry &w) { comboTyped(w.cboYear, "01"); }),
        [] {
            auto opened = std::make_shared<QDate>();
            return contractRow<TfrmForInquiry>(
                "TfrmForInquiry", "mnuForInquiry", "another contract date",
                [=](TfrmForInquiry &w) {
                    *opened = w.edtDate->date();
                    // Moves the date one week on. undo sets the exact date that was read.
                    w.edtDate->setDate(opened->addDays(7));
                },
                [=](TfrmForInquiry &w) { return w.edtDate->date() != *opened; },
                [=](TfrmForInquiry &w) { w.edtDate->setDate(*opened); });
        }(),
        contractRow<TfrmOptInquiry>(
            "TfrmOptInquiry", "mnuOptInquiry", "the strike typed",
            [](TfrmOptInquiry &w) { retype(w.edtBondRate, utf8("1.5")); },
            [](TfrmOptInquiry &w) { return w.edtBondRate->text() == "1.5"; },
            [](TfrmOptInquiry &w) { retype(w.edtBondRate, QString()); }),
        inquirySentAmount(
            "TfrmFraInquiry", "mnuFraInquiry",
            [](TDeskInquiryForm &w) { fraMonth(static_cast<TfrmFraInquiry &>(w), "1"); }),
        inquiryRefused(
            "TfrmFraInquiry", "mnuFraInquiry", FraInquiryProfile().newCode,
            [](TDeskInquiryForm &w) { fraMonth(static_cast<TfrmFraInquiry &>(w), "1"); }),
        inquirySentAmount("TfrmIrsInquiry", "mnuIRSInquiry",
                          [](TDeskInquiryForm &w) {
                              auto &irs = static_cast<TfrmIrsInquiry &>(w);
                              // The IRS contract is set by typing year 2 and month 6 into the
                              // editable combos.
                              comboTyped(irs.cboYear, "2");
                              comboTyped(irs.cboMonth, "6");
                          }),
        inquirySentAmount("TfrmForInquiry", "mnuForInquiry",
                          [=](TDeskInquiryForm &w) {
                              auto &d = static_cast<TfrmForInquiry &>(w);
                              // A date two weeks from Clock's date, and bond A140101, which must
                              // be listed.
                              d.edtDate->setDate(inTwoWeeks);
                              const int bond = d.cboBondID->findText(QStringLiteral("A140101"));
                              ASSERT_GE(bond, 0);
                              d.cboBondID->setCurrentIndex(bond);
                          }),
        inquirySentAmount("TfrmOptInquiry", "mnuOptInquiry",
                          [=](TDeskInquiryForm &w) {
                              auto &d = static_cast<TfrmOptInquiry &>(w);
                              d.edtDate->setDate(inTwoWeeks);
                              const int bond = d.cboBondID->findText(QStringLiteral("A140101"));
                              ASSERT_GE(bond, 0);
                              d.cboBondID->setCurrentIndex(bond);
                              // The option also needs a strike, typed as 1.5.
                              retype(d.edtBondRate, utf8("1.5"));
                          }),
        quoteRow("TfrmFraQuote", "mnuFraQuote", WorkKind::QuoteCell, "a rate typed", 1,
                 {"3x6", "**** - 全市場"}, "1.66"),
        quoteRow("TfrmIrsQuote", "mnuIRSQuote", WorkKind::QuoteCell, "a rate typed", 2,
                 {"02", "**** - 全市場"}, "1.82"),
        quoteRow("TfrmForQuote", "mnuForQuote", WorkKind::QuoteCell, "a rate typed", 2,
                 {"A140101", "**** - 全市場"}, "1.23"),
        quoteRow("TfrmOptQuote", "mnuOptQuote", WorkKind::QuoteCell, "a rate typed", 2,
                 {"A140101", "1.50", "01週", "**** - 全市場"}, "18.6"),
        quoteRow("TfrmFraQuote", "mnuFraQuote", WorkKind::QuoteRateToFollow,
                 "a quantity keyed, its rate to follow", 1, {"3x6", "**** - 全市場"}, ""),
        quoteRow("TfrmIrsQuote", "mnuIRSQuote", WorkKind::QuoteRateToFollow,
                 "a quantity keyed, its rate to follow", 2, {"02", "**** - 全市場"}, ""),
        quoteRow("TfrmForQuote", "mnuForQuote", WorkKind::QuoteRateToFollow,
                 "a quantity keyed, its rate to follow", 2, {"A140101", "**** - 全市場"}, ""),
        quoteRow("TfrmOptQuote", "mnuOptQuote", WorkKind::QuoteRateToFollow,
                 "a quantity keyed, its rate to follow", 2,
                 {"A140101", "1.50", "01週", "**** - 全市場"}, ""),
        quoteSentRow("TfrmFraQuote", "mnuFraQuote", 1, {"3x6", "**** - 全市場"}, "1.66"),
        answerRow("TfrmFraInquiryC", "mnuFraInquiryC", WorkKind::AnswerRate, "a rate typed",
                  "fra-ask manager1 01 0306 5", false, "1.66", false, ""),
        answerRow("TfrmIrsInquiryC", "mnuIRSInquiryC", WorkKind::AnswerRate, "a rate typed",
                  "irs-ask manager1 01 0206 3", false, "1.82", false, ""),
        answerRow("TfrmForInquiryC", "mnuForInquiryC", WorkKind::AnswerRate, "a rate typed",
                  "for-ask manager1 A140101 " + forDate + " 5", false, "1.23", false, ""),
        answerRow("TfrmOptInquiryC", "mnuOptInquiryC", WorkKind::AnswerRate, "a rate typed",
                  "opt-ask manager1 A140101 " + optDate + " 1.50 P V 5", false, "18.6", false, ""),
        answerRow("TfrmFraInquiryC", "mnuFraInquiryC", WorkKind::AnswerRate,
                  "the rate of a quote sent, typed over", "fra-ask manager1 01 0306 5", false,
                  "1.7", true, "1.660"),
        answerRow("TfrmOptInquiryC", "mnuOptInquiryC", WorkKind::AnswerAmount, "an amount typed",
                  "opt-ask manager1 A140101 " + optDate + " 1.50 P V 5", true, "3", false, "5.0"),
    };
}

// Keeps the first row of each window class, in table order. set::insert reports true only the
// first time a name is seen.
std::vector<WorkRow> firstRowOfEachWindow()
{
    std::vector<WorkRow> first;
    std::set<std::string> seen;
    // The returned vector lives until the loop ends, so its rows can be moved out rather than
    // copied.
    for (WorkRow &r : workRows())
        if (seen.insert(r.className).second)
            first.push_back(std::move(r));
    return first;
}

} // namespace korztest
