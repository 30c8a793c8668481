/*
 * Builds the business-day query window and passes its input to an OpenDateQueryEngine, which owns
 * the calendar state. The constructor lays out the year and month edits, the two type radio
 * buttons, the query button and a grid of 42 day buttons under seven weekday heads. It then
 * creates the engine with a hook that calls showEngine, which copies the engine's captions,
 * enabled flags, colours and status texts back into the widgets. A query first pushes the typed
 * year, month and chosen type into the engine and then asks it to run.
 */
#include "admin/TfrmOpenDateQuery.h"

#include "admin/engine/QueryTexts.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"
#include "platform/VirtualKeys.h"
#include "platform/widgets/NumericEditKeys.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace korz
{
namespace
{

FrameSpec openDateSpec()
{
    FrameSpec spec;
    spec.tag = 92;
    // The display ratio of the notice is never set by this window.
    spec.notices.activate = true;
    spec.notices.activateCode = "41";
    spec.notices.activateNumber = 0;
    return spec;
}

// Adds a 14-pixel square filled with the given CSS colour, then the UTF-8 caption, to the row, and
// returns the caption label.
QLabel *swatch(const char *colour, const char *text, QHBoxLayout *row)
{
    auto *box = new QLabel;
    box->setFixedSize(14, 14);
    box->setStyleSheet(QString("background:%1").arg(colour));
    row->addWidget(box);
    auto *label = new QLabel(QString::fromUtf8(text));
    row->addWidget(label);
    return label;
}

} // namespace

TfrmOpenDateQuery::TfrmOpenDateQuery(QWidget *parent)
    : TDeskForm(openDateSpec(), Style::MDIChild, parent)
{
    setObjectName("frmOpenDateQuery");
    setCaption(QString::fromUtf8(OpenDateQueryEngine::caption()));
    auto *outer = new QVBoxLayout(this);

    auto *inputs = new QHBoxLayout;
    inputs->addWidget(new QLabel(QString::fromUtf8("民國")));
    edtYear = new QLineEdit;
    edtYear->setObjectName("edtYear");
    edtYear->setMaxLength(3);
    edtYear->setFixedWidth(50);
    // The validator accepts zero to three digits, so a 民國 year such as 113 fits; an empty text is
    // also accepted and reaches the engine as it is.
    edtYear->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,3}"), edtYear));
    NumericEditKeys::install(edtYear);
    inputs->addWidget(edtYear);
    inputs->addWidget(new QLabel(QString::fromUtf8("年")));
    edtMonth = new QLineEdit;
    edtMonth->setObjectName("edtMonth");
    edtMonth->setMaxLength(2);
    edtMonth->setFixedWidth(36);
    // Only the digit count is checked here, so values such as 00 or 99 pass the validator and any
    // range check is left to the engine.
    edtMonth->setValidator(
        new QRegularExpressionValidator(QRegularExpression("\\d{0,2}"), edtMonth));
    NumericEditKeys::install(edtMonth);
    inputs->addWidget(edtMonth);
    inputs->addWidget(new QLabel(QString::fromUtf8("月")));
    auto *type = new QGroupBox;
    auto *typeRow = new QHBoxLayout(type);
    auto *group = new QButtonGroup(type);
    // Each button's id in the group is its index, the same index passed to TypeText here and to
    // setTypeIndex on a query; the first is checked by default.
    for (int i = 0; i < 2; ++i) {
        rdgType[size_t(i)] = new QRadioButton(fromBig5(OpenDateQueryEngine::TypeText(i)));
        typeRow->addWidget(rdgType[size_t(i)]);
        group->addButton(rdgType[size_t(i)], i);
    }
    rdgType[0]->setChecked(true);
    inputs->addWidget(type);
    btnQuery = new QPushButton(QString::fromUtf8("查詢"));
    btnQuery->setObjectName("btnQuery");
    inputs->addWidget(btnQuery);
    inputs->addStretch();
    outer->addLayout(inputs);

    panDate = new QLabel;
    panDate->setObjectName("panDate");
    panDate->setAlignment(Qt::AlignCenter);
    outer->addWidget(panDate);
    auto *calendar = new QGridLayout;
    calendar->setSpacing(1);
    const char *const days[7] = {"星期日", "星期一", "星期二", "星期三",
                                 "星期四", "星期五", "星期六"};
    for (int c = 0; c < 7; ++c) {
        auto *head = new QLabel(QString::fromUtf8(days[c]));
        head->setAlignment(Qt::AlignCenter);
        head->setFixedWidth(85);
        calendar->addWidget(head, 0, c);
    }
    // Six rows of seven cover any month: a 31-day month whose first day falls on Saturday uses
    // buttons 6 to 36. Button b sits in grid row 1 + b / 7, below the weekday heads in row 0, and
    // column b % 7, so btn9 is the second week's Monday.
    for (int b = 0; b < 42; ++b) {
        auto *button = new QPushButton;
        button->setObjectName(QString("btn%1").arg(b));
        button->setFixedSize(85, 56);
        // Without focus the day buttons never take the keyboard away from the inputs.
        button->setFocusPolicy(Qt::NoFocus);
        dayButtons[size_t(b)] = button;
        calendar->addWidget(button, 1 + b / 7, b % 7);
    }
    outer->addLayout(calendar);
    auto *legend = new QHBoxLayout;
    swatch("black", "營業日", legend);
    swatch("red", "非營業日", legend);
    legend->addStretch();
    outer->addLayout(legend);
    pnlInfomation = new QLabel(QString::fromUtf8("營業日期資料"));
    pnlInfomation->setObjectName("pnlInfomation");
    pnlInfomation->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(pnlInfomation);
    resize(620, 540);

    // The engine is created only after every widget exists, because its hook, showEngine, writes
    // into all of them.
    engine_ = std::make_unique<OpenDateQueryEngine>(
        deskFrame(), OpenDateHooks{[this] { showEngine(); }}, QueryTimeOutSeconds());
    connect(btnQuery, &QPushButton::clicked, this,
            [this] { guarded("btnQueryClick", [this] { btnQueryClick(); }); });
    // Enter in the year and the month is swallowed and moves on to the next
    // input; Enter on 查詢 presses it.
    edtYear->installEventFilter(this);
    edtMonth->installEventFilter(this);

    // When InitForm fails the constructor stops here: the edits stay empty and the day buttons
    // keep no caption.
    if (!InitForm())
        return;
    edtYear->setText(QString::fromStdString(engine_->yearText()));
    edtMonth->setText(QString::fromStdString(engine_->monthText()));
    showEngine();
    // The information panel is set back to its fixed heading after showEngine, replacing whatever
    // text the engine held at start.
    pnlInfomation->setText(QString::fromUtf8("營業日期資料"));
}

TfrmOpenDateQuery::~TfrmOpenDateQuery() = default;

void TfrmOpenDateQuery::btnQueryClick()
{
    // The engine holds no link to the widgets, so the texts and the type are copied into it before
    // every query; the type index is 1 only when the second radio button is checked.
    engine_->setYearText(edtYear->text().toStdString());
    engine_->setMonthText(edtMonth->text().toStdString());
    engine_->setTypeIndex(rdgType[1]->isChecked() ? 1 : 0);
    engine_->btnQueryClick();
}

void TfrmOpenDateQuery::showEngine()
{
    for (int b = 0; b < 42; ++b) {
        const DayButton &d = engine_->buttons()[size_t(b)];
        QPushButton *button = dayButtons[size_t(b)];
        button->setText(QString::fromStdString(d.caption));
        button->setEnabled(d.enabled);
        // A disabled button keeps its colour: the weekend columns stay red.
        button->setStyleSheet(QString("color:%1").arg(d.red ? "red" : "black"));
    }
    panDate->setText(fromBig5(engine_->panDate()));
    pnlInfomation->setText(fromBig5(engine_->pnlInfomation()));
    // One engine flag enables or disables all the inputs together, the query button and both radio
    // buttons included.
    const bool on = engine_->inputsEnabled();
    edtYear->setEnabled(on);
    edtMonth->setEnabled(on);
    btnQuery->setEnabled(on);
    for (QRadioButton *r : rdgType)
        r->setEnabled(on);
}

// The Qt key is compared as a Windows virtual key through VirtualKeyOf. Returning true consumes
// the Enter press, so the edit itself never sees it; every other event, and Enter anywhere else,
// goes on to TDeskForm.
bool TfrmOpenDateQuery::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == edtYear || watched == edtMonth) &&
        VirtualKeyOf(static_cast<QKeyEvent *>(event)->key()) == VK_RETURN) {
        if (watched == edtYear)
            edtMonth->setFocus();
        else
            btnQuery->setFocus();
        return true;
    }
    return TDeskForm::eventFilter(watched, event);
}

} // namespace korz
