/*
 * Builds the bond option calculator window and links it to an OptCalculatorEngine that does the
 * work. A click gathers every field into OptCalcInputs and asks the engine to calculate for the
 * open tab: premiums for three strikes, or the implied volatility of one premium. The engine calls
 * showEngine through its hook whenever its state changes. showEngine pulls result texts,
 * written-back edits and a focus request by widget object name. An event filter moves focus on
 * Enter, screens the premium's keys and checks the bond and strikes on leaving.
 */
#include "desks/bondoption/TfrmOptCalculator.h"

#include "desks/common/frame/engine/QueryTimeOut.h"
#include "platform/Guarded.h"
#include "platform/MessageBox.h"
#include "platform/VirtualKeys.h"
#include "platform/widgets/CurrencyEdit.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/NumericEditKeys.h"
#include "platform/widgets/RefuseLeave.h"
#include "platform/widgets/StayOnTop.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korz
{
namespace
{

FrameSpec calculatorSpec()
{
    FrameSpec spec;
    spec.tag = 91;
    spec.notices.close = FrameNotices::Close::OwnTag;
    return spec;
}

// The object name matters: showEngine finds the edits the engine writes back by that name.
CurrencyEdit *rateEdit(const char *name, int decimals, int maxLength)
{
    auto *e = new CurrencyEdit;
    e->setObjectName(name);
    e->setDecimals(decimals);
    e->setMaxLength(maxLength);
    return e;
}

// A right-aligned result label. Its object name is the key showEngine uses to ask the engine for
// text, so renaming it changes what it shows.
QLabel *resultLabel(const QString &name)
{
    auto *l = new QLabel;
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(90);
    return l;
}

} // namespace

TfrmOptCalculator::TfrmOptCalculator(QWidget *parent)
    : TDeskForm(calculatorSpec(), Style::Normal, parent)
{
    setObjectName("frmOptCalculator");
    // CustomizeWindowHint with only these hints gives a title bar with a close button and no other
    // title buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    StayOnTop::keep(this);
    setCaption(QString::fromUtf8(OptCalculatorEngine::caption()));
    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    auto label = [](const char *t) { return new QLabel(QString::fromUtf8(t)); };

    cmbBondID = new QComboBox;
    cmbBondID->setObjectName("cmbBondID");
    // No handler is connected yet, so filling the list and clearing the choice fire nothing. The
    // window opens with no bond chosen and the hint shown.
    for (const std::string &code : OptCalculatorEngine::BondItems())
        cmbBondID->addItem(QString::fromStdString(code));
    cmbBondID->setCurrentIndex(-1);
    lblHint = new QLabel(QString::fromUtf8(" ▲請選擇"));
    lblHint->setObjectName("lblHint");
    grid->addWidget(label("債券期別︰"), 0, 0);
    grid->addWidget(cmbBondID, 0, 1);
    grid->addWidget(lblHint, 0, 2);

    dTrade = new DatePicker;
    dTrade->setObjectName("dTrade");
    dSettle = new DatePicker;
    dSettle->setObjectName("dSettle");
    grid->addWidget(label("交易日︰"), 1, 0);
    grid->addWidget(dTrade, 1, 1);
    grid->addWidget(label("到期日︰"), 1, 2);
    grid->addWidget(dSettle, 1, 3);

    // Rates take four decimals in at most eight characters; the strike rate further down takes two
    // decimals in six.
    edtNoRisk = rateEdit("edtNoRisk", 4, 8);
    edtRate = rateEdit("edtRate", 4, 8);
    grid->addWidget(label("無風險利率︰"), 2, 0);
    grid->addWidget(edtNoRisk, 2, 1);
    grid->addWidget(label("債券殖利率︰"), 2, 2);
    grid->addWidget(edtRate, 2, 3);
    btnCalculator = new QPushButton(QString::fromUtf8("計算"));
    btnCalculator->setObjectName("btnCalculator");
    grid->addWidget(btnCalculator, 2, 4);
    lblDate1 = resultLabel("lblDate1");
    lblDate2 = resultLabel("lblDate2");
    grid->addWidget(label("權利金交割日︰"), 3, 0);
    grid->addWidget(lblDate1, 3, 1);
    grid->addWidget(label("債券交割日︰"), 3, 2);
    grid->addWidget(lblDate2, 3, 3);
    outer->addLayout(grid);

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName("PageControl1");
    // The active tab on the window's own colour (7987424 as BGR).
    PageControl1->setStyleSheet("QTabBar::tab:selected { background: rgb(224,224,121); }");

    auto *premiumPage = new QWidget;
    auto *pg = new QGridLayout(premiumPage);
    edtVolatility = rateEdit("edtVolatility", 4, 8);
    pg->addWidget(label("波動度︰"), 0, 0);
    pg->addWidget(edtVolatility, 0, 1);
    pg->addWidget(label("履約利率"), 1, 0);
    pg->addWidget(label("CALL"), 1, 1);
    pg->addWidget(label("PUT"), 1, 2);
    // The three strike rows. showEngine looks them up by the names edtStrike1-3, lblC1-3 and
    // lblP1-3.
    for (int i = 0; i < 3; ++i) {
        auto *e = new QLineEdit;
        e->setObjectName(QString("edtStrike%1").arg(i + 1));
        e->setMaxLength(6);
        NumericEditKeys::install(e);
        strikeEdits[size_t(i)] = e;
        lblC[size_t(i)] = resultLabel(QString("lblC%1").arg(i + 1));
        lblP[size_t(i)] = resultLabel(QString("lblP%1").arg(i + 1));
        pg->addWidget(e, 2 + i, 0);
        pg->addWidget(lblC[size_t(i)], 2 + i, 1);
        pg->addWidget(lblP[size_t(i)], 2 + i, 2);
    }
    cleanBtn1 = new QPushButton(QString::fromUtf8("清空輸入"));
    cleanBtn1->setObjectName("cleanBtn1");
    pg->addWidget(cleanBtn1, 5, 2);
    PageControl1->addTab(premiumPage, QString::fromUtf8("計算權利金"));

    auto *impliedPage = new QWidget;
    auto *ig = new QGridLayout(impliedPage);
    StrikeRateEdit = rateEdit("StrikeRateEdit", 2, 6);
    ig->addWidget(label("履約利率(%)"), 0, 0);
    ig->addWidget(StrikeRateEdit, 0, 1);
    rdoCall = new QRadioButton("Call");
    rdoCall->setObjectName("rdoCall");
    rdoPut = new QRadioButton("Put");
    rdoPut->setObjectName("rdoPut");
    // Call is the starting type; cleanBtn2Click restores it.
    rdoCall->setChecked(true);
    auto *types = new QHBoxLayout;
    types->addWidget(rdoCall);
    types->addWidget(rdoPut);
    ig->addWidget(label("選擇權型態"), 1, 0);
    ig->addLayout(types, 1, 1);
    PremiumEdit = new QLineEdit;
    PremiumEdit->setObjectName("PremiumEdit");
    PremiumEdit->setMaxLength(12);
    NumericEditKeys::install(PremiumEdit);
    ig->addWidget(label("權利金(每1億元)"), 2, 0);
    ig->addWidget(PremiumEdit, 2, 1);
    ImpliedVolatilityLabel = resultLabel("ImpliedVolatilityLabel");
    ig->addWidget(label("隱含波動率"), 3, 0);
    ig->addWidget(ImpliedVolatilityLabel, 3, 1);
    cleanBtn2 = new QPushButton(QString::fromUtf8("清空輸入"));
    cleanBtn2->setObjectName("cleanBtn2");
    ig->addWidget(cleanBtn2, 4, 1);
    PageControl1->addTab(impliedPage, QString::fromUtf8("計算隱含波動率"));
    outer->addWidget(PageControl1);

    // The engine is made after every widget exists, because its hook runs showEngine, which
    // touches them all.
    engine_ = std::make_unique<OptCalculatorEngine>(
        deskFrame(), OptCalcHooks{[this] { showEngine(); }}, QueryTimeOutSeconds());
    connect(btnCalculator, &QPushButton::clicked, this,
            [this] { guarded("btnCalculatorClick", [this] { btnCalculatorClick(); }); });
    connect(cleanBtn1, &QPushButton::clicked, this,
            [this] { guarded("cleanBtn1Click", [this] { cleanBtn1Click(); }); });
    connect(cleanBtn2, &QPushButton::clicked, this,
            [this] { guarded("cleanBtn2Click", [this] { cleanBtn2Click(); }); });
    // The hint shows only while the text is blank. Typing picks the bond on its own once more than
    // five trimmed characters stand, the list is closed and the combo is enabled; for "AB1234" the
    // check runs at the sixth character. Changes made while the list is open wait for focus-out.
    connect(cmbBondID, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        lblHint->setVisible(text.trimmed().isEmpty());
        const bool listOpen = cmbBondID->view() && cmbBondID->view()->isVisible();
        if (text.trimmed().size() > 5 && !listOpen && cmbBondID->isEnabled())
            guarded("cmbBondIDChange", [this] { cmbBondIDExit(); });
    });
    // Only these widgets pass through eventFilter; the date pickers, radio buttons and push
    // buttons are not filtered.
    for (QWidget *w : std::initializer_list<QWidget *>{cmbBondID, edtNoRisk, edtRate, edtVolatility,
                                                       strikeEdits[0], strikeEdits[1],
                                                       strikeEdits[2], StrikeRateEdit, PremiumEdit})
        w->installEventFilter(this);

    // If InitForm fails, the window stays as built, without the clearing and first showEngine
    // below.
    if (!InitForm())
        return;
    // Creation empties the rate edits (the currency edit shows its zero).
    for (QLineEdit *e : {static_cast<QLineEdit *>(edtNoRisk), static_cast<QLineEdit *>(edtRate),
                         static_cast<QLineEdit *>(edtVolatility)})
        e->clear();
    showEngine();
}

TfrmOptCalculator::~TfrmOptCalculator() = default;

// Focus goes to the bond each time the window is shown.
void TfrmOptCalculator::showEvent(QShowEvent *event)
{
    TDeskForm::showEvent(event);
    cmbBondID->setFocus();
}

void TfrmOptCalculator::cmbBondIDExit()
{
    // The combo is disabled while the engine is busy, and a pick made then is ignored.
    if (!cmbBondID->isEnabled())
        return;
    // A bond the engine refuses keeps focus in the combo. An accepted bond clears the rates,
    // volatility and strikes, so no figures of the previous bond remain. The implied tab's fields
    // are left as they are.
    if (!engine_->ChooseBond(cmbBondID->currentText().toStdString())) {
        RefuseLeave(cmbBondID);
        return;
    }
    for (QLineEdit *e : {static_cast<QLineEdit *>(edtNoRisk), static_cast<QLineEdit *>(edtRate),
                         static_cast<QLineEdit *>(edtVolatility)})
        e->clear();
    for (QLineEdit *e : strikeEdits)
        e->clear();
}

void TfrmOptCalculator::btnCalculatorClick()
{
    // Every field is sent whatever the tab. Tab index 1 means the implied volatility calculation
    // and any other index means the premium. Dates go as yyyyMMdd.
    OptCalcInputs in;
    in.bond = cmbBondID->currentText().toStdString();
    in.trade = dTrade->date().toString("yyyyMMdd").toStdString();
    in.expiry = dSettle->date().toString("yyyyMMdd").toStdString();
    in.noRisk = edtNoRisk->text().toStdString();
    in.rate = edtRate->text().toStdString();
    in.volatility = edtVolatility->text().toStdString();
    for (size_t i = 0; i < 3; ++i)
        in.strikes[i] = strikeEdits[i]->text().toStdString();
    in.strikeRate = StrikeRateEdit->text().toStdString();
    in.premium = PremiumEdit->text().toStdString();
    in.call = rdoCall->isChecked();
    engine_->Calculate(PageControl1->currentIndex() == 1 ? OptCalculatorEngine::Page::Implied
                                                         : OptCalculatorEngine::Page::Premium,
                       in);
}

void TfrmOptCalculator::cleanBtn1Click()
{
    // The volatility goes back to its zero text, not an empty one; the strikes are not cleared
    // here.
    edtVolatility->setText("0.0000");
    engine_->Clean(OptCalculatorEngine::Page::Premium);
}

void TfrmOptCalculator::cleanBtn2Click()
{
    // Returns the implied tab to its starting state, with Call checked as at creation, before the
    // engine clears its part.
    StrikeRateEdit->clear();
    PremiumEdit->clear();
    rdoCall->setChecked(true);
    engine_->Clean(OptCalculatorEngine::Page::Implied);
}

void TfrmOptCalculator::showEngine()
{
    const OptCalculatorEngine &e = *engine_;
    // While the engine is busy, the bond, dates, rates, volatility, strikes and Calculate button
    // are disabled. The implied tab's inputs stay enabled.
    const bool idle = !e.busy();
    for (QWidget *w : std::initializer_list<QWidget *>{btnCalculator, dTrade, dSettle, edtNoRisk,
                                                       edtRate, edtVolatility, strikeEdits[0],
                                                       strikeEdits[1], strikeEdits[2], cmbBondID})
        w->setEnabled(idle);
    // Each result label shows the engine's text stored under the label's object name.
    auto put = [&](QLabel *l) {
        l->setText(QString::fromStdString(e.text(l->objectName().toStdString())));
    };
    for (QLabel *l : {lblDate1, lblDate2, ImpliedVolatilityLabel})
        put(l);
    for (size_t i = 0; i < 3; ++i) {
        put(lblC[i]);
        put(lblP[i]);
    }
    // The rates and strikes the host wrote back, once; a field it did not
    // write keeps what the dealer typed.
    for (const auto &[name, text] : engine_->takeEdits())
        if (auto *edit = findChild<QLineEdit *>(QString::fromStdString(name))) {
            edit->setText(QString::fromStdString(text));
            // A rate shows in its edit's form ("001.5000" as "1.5000").
            if (auto *rate = qobject_cast<CurrencyEdit *>(edit); rate && !text.empty())
                rate->setValue(rate->value());
        }
    // The expiry picker turns red when the engine says so and returns to its default colour
    // otherwise.
    dSettle->setStyleSheet(e.expiryRed() ? "color: red;" : "");
    // takeFocus hands over the engine's focus request; None leaves focus where it is.
    switch (engine_->takeFocus()) {
    case OptCalculatorEngine::Focus::BondID:
        cmbBondID->setFocus();
        break;
    case OptCalculatorEngine::Focus::Volatility:
        edtVolatility->setFocus();
        break;
    case OptCalculatorEngine::Focus::StrikeRate:
        StrikeRateEdit->setFocus();
        break;
    case OptCalculatorEngine::Focus::None:
        break;
    }
}

// The Enter path on the premium tab runs bond → trade date, then risk-free rate → bond yield →
// volatility → strikes 1 to 3 → Calculate. On the implied tab it runs bond yield → strike rate →
// the checked option type. Any other widget gives null, and the Enter key goes on to that widget.
QWidget *TfrmOptCalculator::nextOnEnter(QObject *from) const
{
    const bool implied = PageControl1->currentIndex() == 1;
    if (from == cmbBondID)
        return dTrade;
    if (from == edtNoRisk)
        return edtRate;
    if (from == edtRate)
        return implied ? static_cast<QWidget *>(StrikeRateEdit) : edtVolatility;
    if (from == edtVolatility)
        return strikeEdits[0];
    if (from == strikeEdits[0])
        return strikeEdits[1];
    if (from == strikeEdits[1])
        return strikeEdits[2];
    if (from == strikeEdits[2])
        return btnCalculator;
    if (from == StrikeRateEdit)
        return rdoCall->isChecked() ? rdoCall : rdoPut;
    return nullptr;
}

// Returns true when the key is eaten. The length check comes before Enter, so with twelve
// characters and nothing selected, even Enter shows the over-length message instead of moving to
// Calculate.
bool TfrmOptCalculator::premiumKey(QKeyEvent *key)
{
    const int vk = VirtualKeyOf(key->key());
    // Tab and Shift+Tab leave the field before any rule of its keys; Shift,
    // Ctrl and Alt alone type nothing.
    if (vk == VK_TAB || vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU)
        return false;
    // Selecting the premium to type it over is no key that types.
    if (NumericEditKeys::changesNoText(key))
        return false;
    // A selected part is typed over: the field holds what stays of it.
    if (NumericEditKeys::typedInto(PremiumEdit).size() >= 12) {
        MessageBox(MsgKind::Error, QString::fromUtf8("輸入已超過12位數字，請檢查您的輸入。"));
        return true;
    }
    if (vk == VK_RETURN) {
        btnCalculator->setFocus();
        return true;
    }
    // Keys that type nothing, and keys NumericEditKeys lets through, reach the edit.
    if (key->text().isEmpty() || NumericEditKeys::passes(key))
        return false;
    const QString t = key->text();
    // Only a single ASCII digit passes; a digit of another script, though isDigit is true for it,
    // gets the error.
    if (t.size() == 1 && t[0].isDigit() && t[0].unicode() < 128)
        return false;
    // Emptied once the box is answered, as the window's own message would.
    QMetaObject::invokeMethod(
        this, [this] { PremiumEdit->clear(); }, Qt::QueuedConnection);
    MessageBox(MsgKind::Error, QString::fromUtf8("輸入非數字，請檢查您的輸入。"));
    return true;
}

bool TfrmOptCalculator::eventFilter(QObject *watched, QEvent *event)
{
    // Every key of the premium goes to premiumKey. For the other filtered widgets only Enter is
    // handled here, through nextOnEnter.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == PremiumEdit) {
            bool eaten = false;
            guarded("PremiumEditKeyDown", [&] { eaten = premiumKey(key); });
            return eaten;
        }
        if (VirtualKeyOf(key->key()) == VK_RETURN) {
            if (QWidget *next = nextOnEnter(watched)) {
                next->setFocus();
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == cmbBondID) {
            // A focus-out while the combo's list is open is skipped; the bond is checked only when
            // the list is closed.
            if (!cmbBondID->view()->isVisible())
                guarded("cmbBondIDExit", [this] { cmbBondIDExit(); });
        } else {
            for (QLineEdit *e : strikeEdits) {
                if (watched != e)
                    continue;
                std::string text = e->text().toStdString();
                // OptStrikeExit may rewrite the strike, and the rewritten text replaces the edit's
                // text. A strike it refuses keeps focus in its edit.
                if (OptStrikeExit(text))
                    e->setText(QString::fromStdString(text));
                else
                    RefuseLeave(e);
            }
        }
    }
    // Focus-outs handled above still reach the base filter; only eaten keys stop earlier.
    return TDeskForm::eventFilter(watched, event);
}

} // namespace korz
