/*
 * Builds the sort dialog's widgets in code and passes values between them and a TFrmSortModel. On
 * each show the model resets first, then the three key combo boxes are refilled from it, each with
 * the none entry at index 0. On OK the chosen indexes and directions are written into the model in
 * key order before Confirm runs, and the modal result is set to mrOk whatever Confirm returns.
 */
#include "components/nugrid/TFrmSort.h"

#include "components/nugrid/TFrmSortModel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace korz
{

TFrmSort::TFrmSort(TFrmSortModel &model, QWidget *parent)
    : Form(Style::Normal, parent), model_(model)
{
    setCaption(QString::fromUtf8("排序"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The fixed size fits three key boxes stacked 64 pixels apart (tops 8, 72 and 136, each 58
    // high, so the last ends at 194) above the button row at 214.
    setFixedSize(293, 253);
    keyBox(QString::fromUtf8("主要鍵"), 8, CboFirstKey, RBFirstA, RBFirstD);
    keyBox(QString::fromUtf8("次要鍵"), 72, CboSecondKey, RBSecondA, RBSecondD);
    keyBox(QString::fromUtf8("第三鍵"), 136, CboThirdKey, RBThirdA, RBThirdD);
    BtnOK = new QPushButton(QString::fromUtf8("確定"), this);
    BtnOK->setGeometry(112, 214, 80, 28);
    BtnOK->setDefault(true);
    BtnOK->setAutoDefault(true);
    BtnCancel = new QPushButton(QString::fromUtf8("取消"), this);
    BtnCancel->setGeometry(202, 214, 80, 28);
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
}

// Creates one key group box at the given top and hands its combo box and radio buttons back
// through the reference parameters, which fills the matching members. Ascending starts checked,
// and the two radio buttons share the box as parent, so checking one unchecks the other.
QGroupBox *TFrmSort::keyBox(const QString &title, int top, QComboBox *&combo, QRadioButton *&asc,
                            QRadioButton *&desc)
{
    auto *box = new QGroupBox(title, this);
    box->setGeometry(8, top, 277, 58);
    combo = new QComboBox(box);
    combo->setGeometry(10, 22, 140, 24);
    asc = new QRadioButton(QString::fromUtf8("遞增"), box);
    asc->setGeometry(160, 24, 55, 20);
    asc->setChecked(true);
    desc = new QRadioButton(QString::fromUtf8("遞減"), box);
    desc->setGeometry(216, 24, 55, 20);
    return box;
}

void TFrmSort::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // Runs after the base show handling, so the lists are rebuilt every time the dialog is shown,
    // not only the first time.
    FormShow();
}

void TFrmSort::FormShow()
{
    // The model resets its key indexes to 0 before the lists are filled, so selecting index 0
    // below matches the model.
    model_.FormShow();
    QComboBox *combos[3] = {CboFirstKey, CboSecondKey, CboThirdKey};
    for (int k = 0; k < 3; ++k) {
        combos[k]->clear();
        for (const QString &item : model_.KeyItems(k))
            combos[k]->addItem(item);
        combos[k]->setCurrentIndex(0);
    }
}

void TFrmSort::BtnOKClick()
{
    QComboBox *combos[3] = {CboFirstKey, CboSecondKey, CboThirdKey};
    QRadioButton *asc[3] = {RBFirstA, RBSecondA, RBThirdA};
    for (int k = 0; k < 3; ++k) {
        // Combo index 0 is the none entry and index i is the list's i-th entry, which is the same
        // scale as the model's key index, so the value passes through unchanged.
        model_.SetKeyIndex(k, combos[k]->currentIndex());
        model_.SetAscending(k, asc[k]->isChecked());
    }
    model_.Confirm();
    setModalResult(mrOk);
}

void TFrmSort::BtnCancelClick()
{
    setModalResult(mrCancel);
}

} // namespace korz
