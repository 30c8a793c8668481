#include "desks/common/TDeskInquiryConfirmForm.h"

#include "core/objects/TUserData.h"
#include "desks/common/frame/DeskLogin.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korz
{
namespace
{
FrameSpec inquiryConfirmSpec(const InquiryProfile &profile)
{
    FrameSpec s;
    s.registryTag = profile.confirmTag;
    s.notices.close = FrameNotices::Close::Code;
    s.notices.closeCode = profile.confirmNoticeCode;
    s.sendForm = SendForm::Parts;
    s.sendMark = LogMark::SentInquiryConfirm;
    return s;
}
} // namespace

TDeskInquiryConfirmForm::TDeskInquiryConfirmForm(const InquiryProfile &profile,
                                                 const QString &caption,
                                                 const QString &contractLabel, QWidget *parent)
    : TDeskForm(inquiryConfirmSpec(profile), Style::Normal, parent)
{
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    setCaption(caption);
    auto label = [](const char *t) { return new QLabel(QString::fromUtf8(t)); };
    LabBond_Id = new QLabel;
    LabRate = new QLabel;
    LabBuySale = new QLabel;
    LabTrader = new QLabel;
    lblAmount = new QLabel;
    lblCounter = new QLabel;
    lblCounter->setVisible(false);
    txtPassword = new QLineEdit;
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setMaxLength(8);
    txtPassword->setEchoMode(QLineEdit::Password);
    BtnOK = new QPushButton(QString::fromUtf8("確定交易[&D]"));
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnOK->setAutoDefault(true);
    BtnCancel = new QPushButton(QString::fromUtf8("離    開[&X]"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    CBPassword = new QCheckBox(QString::fromUtf8("儲存密碼"));
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(contractLabel), 0, 0);
    grid->addWidget(LabBond_Id, 0, 1);
    grid->addWidget(label("成交利率:"), 1, 0);
    grid->addWidget(LabRate, 1, 1);
    grid->addWidget(label("買賣別:"), 2, 0);
    grid->addWidget(LabBuySale, 2, 1);
    grid->addWidget(label("交易對象:"), 3, 0);
    grid->addWidget(LabTrader, 3, 1);
    grid->addWidget(label("名目本金:"), 4, 0);
    grid->addWidget(lblAmount, 4, 1);
    grid->addWidget(label("密碼:"), 5, 0);
    grid->addWidget(txtPassword, 5, 1);
    grid->addWidget(CBPassword, 5, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(lblCounter);
    auto *status = new QHBoxLayout;
    const int widths[3] = {120, 100, 125};
    for (int i = 0; i < 3; ++i) {
        StatusBar1[i] = new QLabel;
        StatusBar1[i]->setAlignment(Qt::AlignCenter);
        StatusBar1[i]->setFixedWidth(widths[i]);
        StatusBar1[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        status->addWidget(StatusBar1[i]);
    }
    auto *all = new QVBoxLayout(this);
    all->addLayout(grid);
    all->addLayout(buttons);
    all->addLayout(status);
    resize(342, 218);

    InquiryConfirmEngine::Hooks hooks;
    hooks.changed = [this] { refresh(); };
    hooks.close = [this] { Close(); };
    hooks.loggedIn = [] { return DeskLoggedIn(); };
    engine_ = std::make_unique<InquiryConfirmEngine>(profile, deskFrame(), hooks);
    connect(BtnOK, &QPushButton::clicked, this,
            [this] { guarded("BtnOKClick", [this] { BtnOKClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this,
            [this] { guarded("BtnCancelClick", [this] { BtnCancelClick(); }); });
    // Enter presses 確定交易 (the default button), Esc 離開 while it is enabled.
    setDefaultButton(BtnOK);
    setCancelButton(BtnCancel);
    InitForm();
    refresh();
}

TDeskInquiryConfirmForm::~TDeskInquiryConfirmForm() = default;

void TDeskInquiryConfirmForm::HandOver(const InquiryConfirmHandOver &h)
{
    // A buy quote: the dealer sells, in red on light green; a sell quote:
    // he buys, in green on light red.
    QPalette side = LabBuySale->palette();
    side.setColor(QPalette::WindowText, h.buyQuote ? QColor(255, 0, 0) : QColor(0, 128, 0));
    LabBuySale->setPalette(side);
    QPalette p = palette();
    p.setColor(QPalette::Window, h.buyQuote ? QColor(204, 255, 204) : QColor(255, 193, 193));
    setPalette(p);
    LabBond_Id->setText(fromBig5(h.contract));
    LabRate->setText(fromBig5(h.rate));
    lblAmount->setText(fromBig5(h.amount));
    LabBuySale->setText(QString::fromUtf8(h.buyQuote ? "確定賣出" : "確定買進"));
    LabTrader->setText(fromBig5(h.traderText));
    if (UserData && UserData->RememberPassword) {
        CBPassword->setChecked(true);
        txtPassword->setText(fromBig5(UserData->Password));
    }
    engine_->HandOver(h);
}

void TDeskInquiryConfirmForm::refresh()
{
    const InquiryConfirmEngine &e = *engine_;
    for (int i = 0; i < 3; ++i)
        StatusBar1[i]->setText(fromBig5(e.status()[size_t(i)]));
    StatusBar1[0]->setFrameStyle(QFrame::Panel | (e.okEnabled() ? QFrame::Sunken : QFrame::Raised));
    BtnOK->setEnabled(e.okEnabled());
    BtnCancel->setEnabled(e.cancelEnabled());
    lblCounter->setText(QString::number(e.counter()));
}

void TDeskInquiryConfirmForm::BtnOKClick()
{
    if (BtnOK->isEnabled())
        engine_->BtnOKClick(toBig5(txtPassword->text()), CBPassword->isChecked());
}

void TDeskInquiryConfirmForm::BtnCancelClick()
{
    if (BtnCancel->isEnabled())
        Close();
}

bool TDeskInquiryConfirmForm::FormCloseQuery()
{
    bool ok = true;
    guarded("FormCloseQuery", [&] { ok = engine_->CloseQuery(); });
    return ok;
}

void TDeskInquiryConfirmForm::DeskFormClose(CloseAction &action)
{
    action = CloseAction::Free;
}

void TDeskInquiryConfirmForm::StopTimers()
{
    engine_->FormClose();
}

} // namespace korz
