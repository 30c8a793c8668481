/*
 * Adds the FRA contract form to the shared inquiry window: a start-month box, an "X" label and a
 * disabled end-month box that follows the start month. Each key release in the start month
 * rewrites the end month. When an inquiry entry is filled, FraContract turns both texts into the
 * grid text, the record code and the validity flag.
 */
#include "desks/fra/TfrmFraInquiry.h"

#include "core/text/CoreText.h"
#include "desks/common/frame/DeskWindowClass.h"
#include "desks/fra/TfrmFraConfirmInquiry.h"
#include "desks/fra/engine/FraInquiryProfile.h"
#include "platform/Big5Text.h"
#include "platform/Guarded.h"
#include "platform/MessageBox.h"
#include "platform/widgets/CurrencyEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace korz
{

TfrmFraInquiry::TfrmFraInquiry(QWidget *parent)
    : TDeskInquiryForm(FraInquiryProfile(), deskWindowTag("TfrmFraInquiry"), parent)
{
    setObjectName(QStringLiteral("frmFraInquiry"));
    setCaption(QString::fromUtf8("遠期利率契約-線上詢價"));
    edtM1 = newNumberBox("edtM1", 30, 2);
    edtM2 = newNumberBox("edtM2", 30);
    // The end month is never typed; edtM1KeyUp fills it in from the start month.
    edtM2->setEnabled(false);
    contractBox()->addWidget(new QLabel(QString::fromUtf8("契約形式："), UP_Panel));
    contractBox()->addWidget(edtM1);
    contractBox()->addWidget(new QLabel(QStringLiteral("X"), UP_Panel));
    contractBox()->addWidget(edtM2);
    // The tab order runs from the amount through the start month to the inquiry button and leaves
    // out the disabled end month.
    setTabOrder(edtMoney, edtM1);
    setTabOrder(edtM1, cmdInquiry);
    edtM1->OnKeyUp = [this](TEditNum *, int, Qt::KeyboardModifiers) {
        guarded("edtM1KeyUp", [this] { edtM1KeyUp(); });
    };
    refresh();
}

void TfrmFraInquiry::edtM1KeyUp()
{
    long long start = 0;
    const std::string text = trimText(toBig5(edtM1->text()));
    // A start month that is not a whole number, such as "1a", puts "-" in the end month and tells
    // the user; FraContract then gives an invalid form.
    if (!parseIntText(text, start)) {
        edtM2->setText(QStringLiteral("-"));
        MessageBox(MsgKind::Information,
                   QString::fromUtf8("契約形式無法轉成整數，請檢查輸入。 您的契約形式資料為:") +
                       edtM1->text());
        return;
    }
    // A start of "1" gives an end of "4", so the contract becomes 1X4.
    edtM2->setText(QString::number(start + 3));
}

void TfrmFraInquiry::fillContract(InquiryEntry &e) const
{
    const FraContractForm f = FraContract(toBig5(edtM1->text()), toBig5(edtM2->text()));
    e.contractText = f.text;
    e.contractCode = f.code;
    e.contractValid = f.valid;
}

void TfrmFraInquiry::enableContract(bool on)
{
    // Only the start month follows the lock, because the end month stays disabled and is always
    // derived from the start month.
    edtM1->setEnabled(on);
}

TDeskInquiryConfirmForm *TfrmFraInquiry::createConfirm()
{
    return new TfrmFraConfirmInquiry();
}

} // namespace korz
