#include "desks/common/ConfirmDialogLayout.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korz
{

ConfirmDialogLayout::ConfirmDialogLayout(QWidget *dialog)
    : grid_(new QGridLayout), buttons_(new QHBoxLayout), status_(new QHBoxLayout)
{
    // Installed first, so that every widget joins the dialog as it is added
    // and the tab order is the order of adding.
    auto *all = new QVBoxLayout(dialog);
    all->addLayout(grid_);
    all->addLayout(buttons_);
    all->addLayout(status_);
}

void ConfirmDialogLayout::addRow(QWidget *caption, QWidget *value, QWidget *third)
{
    grid_->addWidget(caption, rows_, 0);
    grid_->addWidget(value, rows_, 1);
    if (third)
        grid_->addWidget(third, rows_, 2);
    ++rows_;
}

QLabel *ConfirmDialogLayout::addTextRow(const QString &caption)
{
    auto *value = new QLabel;
    addRow(new QLabel(caption), value);
    return value;
}

void ConfirmDialogLayout::addPasswordRow(QLineEdit *&password, QCheckBox *&remember)
{
    password = new QLineEdit;
    password->setObjectName(QStringLiteral("txtPassword"));
    password->setMaxLength(8);
    password->setEchoMode(QLineEdit::Password);
    remember = new QCheckBox(QString::fromUtf8("儲存密碼"));
    remember->setObjectName(QStringLiteral("CBPassword"));
    addRow(new QLabel(QString::fromUtf8("密碼:")), password, remember);
}

void ConfirmDialogLayout::addButtons(const QString &okText, const QString &cancelText,
                                     QPushButton *&ok, QPushButton *&cancel)
{
    ok = new QPushButton(okText);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    cancel = new QPushButton(cancelText);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons_->addWidget(ok);
    buttons_->addWidget(cancel);
}

void ConfirmDialogLayout::addBesideButtons(QWidget *widget)
{
    buttons_->addWidget(widget);
}

void ConfirmDialogLayout::addStatusBar(QLabel *(&panels)[3], const std::array<int, 3> &widths)
{
    // The widths share the bar out; a panel is never narrower than its text
    // ("交易對象:" and a long dealer name), the dialog widening for it.
    status_->setSpacing(2);
    for (size_t i = 0; i < 3; ++i) {
        panels[i] = new QLabel;
        panels[i]->setAlignment(Qt::AlignCenter);
        panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        status_->addWidget(panels[i], widths[i]);
    }
}

} // namespace korz
