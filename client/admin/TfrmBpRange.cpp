/*
 * Runs the quote range window and passes each user action to a BpRangeEngine. The engine holds the
 * firm list, the company and personal range texts, their changed and read-only flags, and the
 * status line. The constructor builds a firm combo box, one company and one personal digit field
 * per product, and an optional test row. It then creates the engine with two hooks: the changed
 * hook repaints the form through refresh, and the close hook closes the form. Typed text reaches
 * the engine as Big5. Enter and focus loss are caught in eventFilter. While refresh copies engine
 * state back into the widgets, refreshing_ stops those writes from reaching the engine again.
 */
#include "admin/TfrmBpRange.h"

#include "core/objects/TUserData.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"
#include "platform/VirtualKeys.h"
#include "platform/widgets/NumericEditKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace korz
{
namespace
{

const QColor kRangeBackground(0, 128, 128);
const QColor kReadOnlyField(212, 208, 200);

// Only the tag is set here; every other FrameSpec member is left as constructed.
FrameSpec bpRangeSpec()
{
    FrameSpec spec;
    spec.tag = 84;
    return spec;
}

// The user's manager flag and name are read once, when the form is built. Without UserData, the
// engine gets a BpRangeSelf as constructed.
BpRangeSelf currentUser()
{
    BpRangeSelf self;
    if (UserData) {
        self.manager = UserData->IsManager;
        self.userName = UserData->UserName;
    }
    return self;
}

QLabel *whiteLabel(const QString &text)
{
    auto *l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("color: white"));
    return l;
}

// Each range field starts at "0" and holds at most three characters, so the largest value that can
// be entered is 999. The validator handles pasted text, and eventFilter drops typed non-digits.
QLineEdit *rangeEdit(const QString &name)
{
    auto *e = new QLineEdit(QStringLiteral("0"));
    e->setObjectName(name);
    e->setMaxLength(3);
    e->setFixedWidth(56);
    e->setAlignment(Qt::AlignRight);
    // Pasting goes through the same rule as typing: digits only.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,3}"), e));
    NumericEditKeys::install(e);
    return e;
}

} // namespace

// The widgets are built before the engine because the engine's changed hook calls refresh, which
// touches them. The signals are connected before InitForm. If InitForm fails, the constructor
// returns before the user name is filled in and before the engine is opened.
TfrmBpRange::TfrmBpRange(QWidget *parent) : TDeskForm(bpRangeSpec(), Style::MDIChild, parent)
{
    setObjectName("frmBpRange");
    setCaption(QString::fromUtf8(BpRangeEngine::caption()));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kRangeBackground);
    setPalette(pal);

    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    cboBroker = new QComboBox;
    cboBroker->setObjectName("cboBroker");
    cboBroker->setEditable(true);
    cboBroker->setInsertPolicy(QComboBox::NoInsert);
    cboBroker->setMinimumWidth(170);
    cboBroker->setStyleSheet(QStringLiteral("QComboBox { background: rgb(192, 220, 192); }"));
    top->addWidget(cboBroker);
    lblUserName = whiteLabel(QString::fromUtf8("使用者姓名"));
    lblUserName->setObjectName("lblUserName");
    top->addWidget(lblUserName, 1);
    outer->addLayout(top);

    auto *grid = new QGridLayout;
    grid->addWidget(whiteLabel(QString::fromUtf8("公司")), 0, 1, Qt::AlignCenter);
    grid->addWidget(whiteLabel(QString::fromUtf8("個人")), 0, 2, Qt::AlignCenter);
    // Object names follow the same product index as productCaption and unit; for example, product
    // 2 gives edtComFor and edtPerFor.
    static const char *const names[kRangeProducts] = {"Fra", "Irs", "For", "Opt"};
    for (int p = 0; p < kRangeProducts; ++p) {
        grid->addWidget(whiteLabel(QString::fromUtf8(BpRangeEngine::productCaption(p))), p + 1, 0);
        edtCompany[size_t(p)] = rangeEdit(QString("edtCom%1").arg(names[p]));
        edtPersonal[size_t(p)] = rangeEdit(QString("edtPer%1").arg(names[p]));
        grid->addWidget(edtCompany[size_t(p)], p + 1, 1);
        grid->addWidget(edtPersonal[size_t(p)], p + 1, 2);
        grid->addWidget(whiteLabel(QString::fromUtf8(BpRangeEngine::unit(p))), p + 1, 3);
    }
    grid->setColumnStretch(4, 1);
    outer->addLayout(grid);
    outer->addStretch(1);

    // Only the exact value 1 turns the test row on. An unset or non-numeric variable reads as 0
    // and leaves btQueryReply and btSetReply null.
    if (qEnvironmentVariableIntValue("KORZ_TEST_MENU") == 1) {
        // Shown only to a developer: they hand the window made-up host replies.
        auto *tests = new QHBoxLayout;
        btQueryReply = new QPushButton(QString::fromUtf8("查詢回應"));
        btQueryReply->setObjectName("btQueryReply");
        btSetReply = new QPushButton(QString::fromUtf8("設定回應"));
        btSetReply->setObjectName("btSetReply");
        tests->addWidget(btQueryReply);
        tests->addWidget(btSetReply);
        tests->addStretch(1);
        outer->addLayout(tests);
        connect(btQueryReply, &QPushButton::clicked, this,
                [this] { guarded("btQueryReplyClick", [this] { btQueryReplyClick(); }); });
        connect(btSetReply, &QPushButton::clicked, this,
                [this] { guarded("btSetReplyClick", [this] { btSetReplyClick(); }); });
    }

    pnlStatus = new QLabel;
    pnlStatus->setObjectName("pnlStatus");
    pnlStatus->setFrameShape(QFrame::StyledPanel);
    pnlStatus->setAutoFillBackground(true);
    pnlStatus->setMinimumHeight(pnlStatus->fontMetrics().height() + 6);
    outer->addWidget(pnlStatus);
    // The height depends on whether the test row was created: 290 with it, 255 without.
    resize(346, btQueryReply ? 290 : 255);

    // Enter and the focus leaving: the company column, then the personal one.
    setTabOrder(cboBroker, edtCompany[0]);
    for (int p = 1; p < kRangeProducts; ++p)
        setTabOrder(edtCompany[size_t(p - 1)], edtCompany[size_t(p)]);
    // The last company field hands focus to the first personal one, so Enter in the bottom company
    // field moves down into the personal column.
    setTabOrder(edtCompany[kRangeProducts - 1], edtPersonal[0]);
    for (int p = 1; p < kRangeProducts; ++p)
        setTabOrder(edtPersonal[size_t(p - 1)], edtPersonal[size_t(p)]);

    BpRangeHooks hooks;
    hooks.changed = [this] { refresh(); };
    hooks.close = [this] { Close(); };
    // The engine takes its hooks, the desk frame and the user snapshot at this point. After this,
    // every handler below relies on engine_ being set.
    engine_ = std::make_unique<BpRangeEngine>(deskFrame(), hooks, currentUser());

    // textEdited fires only for user edits, not for setText, so refresh writing a field never
    // reports it back to the engine as a change.
    for (int p = 0; p < kRangeProducts; ++p) {
        for (QLineEdit *e : {edtCompany[size_t(p)], edtPersonal[size_t(p)]})
            e->installEventFilter(this);
        connect(edtCompany[size_t(p)], &QLineEdit::textEdited, this, [this, p](const QString &t) {
            guarded("edtComChange", [&] { engine_->EditCompany(p, toBig5(t)); });
        });
        connect(edtPersonal[size_t(p)], &QLineEdit::textEdited, this, [this, p](const QString &t) {
            guarded("edtPerChange", [&] { engine_->EditPersonal(p, toBig5(t)); });
        });
    }
    // editTextChanged also fires when refresh clears, refills or sets the combo box, so those
    // changes are dropped while refreshing_ is set.
    connect(cboBroker, &QComboBox::editTextChanged, this, [this](const QString &t) {
        if (!refreshing_)
            guarded("cboBrokerChange", [&] { engine_->ChooseFirm(toBig5(t)); });
    });

    if (!InitForm())
        return;
    // The user name label is filled only after a successful InitForm, from the snapshot the engine
    // was given.
    lblUserName->setText(fromBig5(engine_->self().userName));
    engine_->Open();
    refresh();
}

TfrmBpRange::~TfrmBpRange() = default;

// Copies engine state into the widgets. Each widget is written only when its value differs, so an
// unchanged field keeps its cursor and selection. A signal raised by these writes that calls
// refresh again returns at once.
void TfrmBpRange::refresh()
{
    if (!engine_ || refreshing_)
        return;
    refreshing_ = true;
    const BpRangeEngine &e = *engine_;
    QStringList items;
    for (const std::string &f : e.firmItems())
        items << fromBig5(f);
    QStringList shown;
    for (int i = 0; i < cboBroker->count(); ++i)
        shown << cboBroker->itemText(i);
    // The item list is rebuilt only when its texts or their order differ. The same three firms in
    // the same order leave the combo untouched, while one added firm clears it and reloads all
    // four.
    if (items != shown) {
        cboBroker->clear();
        cboBroker->addItems(items);
    }
    const QString firm = fromBig5(e.firmText());
    // The edit text is set only when it differs, so the refreshing_ guard is needed only when the
    // firm actually changes.
    if (cboBroker->currentText() != firm)
        cboBroker->setEditText(firm);
    cboBroker->setEnabled(e.firmEnabled());
    for (int p = 0; p < kRangeProducts; ++p) {
        // Italic marks a value the engine reports as changed. The font is replaced only when that
        // flag flips.
        const auto show = [](QLineEdit *edit, const std::string &text, bool italic) {
            const QString t = fromBig5(text);
            if (edit->text() != t)
                edit->setText(t);
            QFont f = edit->font();
            if (f.italic() != italic) {
                f.setItalic(italic);
                edit->setFont(f);
            }
        };
        show(edtCompany[size_t(p)], e.company()[size_t(p)], e.companyChanged(p));
        show(edtPersonal[size_t(p)], e.personal()[size_t(p)], e.personalChanged(p));
        QLineEdit *company = edtCompany[size_t(p)];
        // Only company fields are made read-only here. The palette is rewritten only when the
        // read-only state changes, and a writable field gets the form's own Base colour back.
        if (company->isReadOnly() != e.companyReadOnly()) {
            company->setReadOnly(e.companyReadOnly());
            // A field that takes nothing looks it: grey, as a read-only box.
            QPalette pal = company->palette();
            pal.setColor(QPalette::Base,
                         e.companyReadOnly() ? kReadOnlyField : palette().color(QPalette::Base));
            company->setPalette(pal);
        }
    }
    pnlStatus->setText(fromBig5(e.status()));
    refreshing_ = false;
}

// Checks each product's two fields in turn. product and company are written only on a match.
bool TfrmBpRange::fieldOf(QObject *o, int &product, bool &company) const
{
    for (int p = 0; p < kRangeProducts; ++p) {
        if (o == edtCompany[size_t(p)] || o == edtPersonal[size_t(p)]) {
            product = p;
            company = o == edtCompany[size_t(p)];
            return true;
        }
    }
    return false;
}

bool TfrmBpRange::eventFilter(QObject *watched, QEvent *event)
{
    int p = 0;
    bool company = false;
    // During close, before the engine exists, or for any widget other than a range field, the
    // event goes straight to the base filter.
    if (closing_ || !engine_ || !fieldOf(watched, p, company))
        return TDeskForm::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const QChar c = KeyCharOf(k->key(), k->text());
        if (c == QChar(kCharReturn)) {
            // The engine's action on Enter can close and free the form. The QPointer detects that,
            // so focus is moved only while the form still exists and is not closing.
            const QPointer<TfrmBpRange> self(this);
            guarded(company ? "btSetClick" : "btPerSetClick", [&] {
                if (company)
                    engine_->EnterCompany(p);
                else
                    engine_->EnterPersonal(p);
            });
            if (self && !closing_) {
                entering_ = true;
                focusNextChild();
                entering_ = false;
            }
            // Enter is consumed, so the line edit itself never sees it.
            return true;
        }
        // Digits are typed, every other character dropped; the editing keys
        // (select all, copy, paste, Backspace, Delete, arrows) keep their use.
        if (!NumericEditKeys::passes(k) && !c.isNull() && !(c >= QChar('0') && c <= QChar('9')))
            return true;
    } else if (event->type() == QEvent::FocusOut && !entering_) {
        // Only a move to another control of this window leaves the field;
        // another window or a box taking the focus does not.
        QWidget *next = QApplication::focusWidget();
        // QApplication::focusWidget already names the new focus during FocusOut. A null result,
        // meaning focus left the application, does not count as leaving the field.
        if (next && next != watched && isAncestorOf(next))
            guarded(company ? "edtComExit" : "edtPerExit", [&] {
                if (company)
                    engine_->LeaveCompany(p);
                else
                    engine_->LeavePersonal(p);
            });
    }
    // Digits, editing keys and focus events still pass through the base filter, whose result
    // decides whether the field gets them.
    return TDeskForm::eventFilter(watched, event);
}

// The modal box runs an event loop, so the window may be closed while it is open. The form is
// therefore checked again before the made-up record is fed to the engine.
void TfrmBpRange::feedTestRecord(const char *caption, const std::string &rec)
{
    const QPointer<TfrmBpRange> self(this);
    const int answer =
        MessageBox(MsgKind::Warning,
                   QString::fromUtf8("測試：以假資料「") + QString::fromUtf8(caption) +
                       QString::fromUtf8("」代替主機回覆，確定執行？"),
                   mbYes | mbNo);
    if (self && !closing_ && answer == mrYes)
        engine_->ProcessRecord(rec);
}

void TfrmBpRange::btQueryReplyClick()
{
    // The list reply comes from a static engine function and needs no engine state.
    feedTestRecord("查詢回應", BpRangeEngine::TestListRecord());
}

void TfrmBpRange::btSetReplyClick()
{
    // The set reply is built by this form's engine, unlike the list reply.
    feedTestRecord("設定回應", engine_->TestSetRecord());
}

void TfrmBpRange::StoreAtClose()
{
    // The close stores personal ranges through the engine; a failure is caught by guarded and does
    // not stop the close.
    guarded("StorePersonal", [this] { engine_->StorePersonal(); });
}

HoldsUnsavedWork::Work TfrmBpRange::UnsavedWork()
{
    Work work;
    guarded("UnsavedWork", [&] {
        work = Work::of("公司報價範圍已變更！尚未送出", engine_->UnsentCompany(), WorkKinds());
    });
    return work;
}

void TfrmBpRange::DeskFormClose(CloseAction &action)
{
    // A main form whose ModalResult is mrAbort counts as the whole program closing, and the engine
    // is told so. If the engine refuses, the action becomes None and the window stays open.
    const bool mainClosing = Form::mainForm() && Form::mainForm()->ModalResult() == mrAbort;
    if (!engine_->FormClose(mainClosing)) {
        action = CloseAction::None;
        return;
    }
    // closing_ is set only once the close is accepted. From then on, eventFilter and
    // feedTestRecord stop driving the engine.
    closing_ = true;
    action = CloseAction::Free;
}

// The frame flags are set once, on the first show inside an MDI sub-window. setWindowFlags hides
// the widget, which is why show() is called after it.
void TfrmBpRange::showEvent(QShowEvent *e)
{
    TDeskForm::showEvent(e);
    auto *sub = qobject_cast<QMdiSubWindow *>(frame());
    if (!sub || framed_)
        return;
    framed_ = true;
    // A tool window's border and caption, centred in the main window.
    sub->setWindowFlags(Qt::SubWindow | Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint);
    if (QMdiArea *area = Form::mdiArea()) {
        const QRect r = area->viewport()->rect();
        // For example, a 600 by 400 viewport and a 346 by 255 frame give a position of (127, 72).
        // A frame larger than the viewport is placed at 0 on that axis.
        sub->move(std::max(0, (r.width() - sub->width()) / 2),
                  std::max(0, (r.height() - sub->height()) / 2));
    }
    sub->show();
}

} // namespace korz
