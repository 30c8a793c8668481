/*
 * Builds the dialog's widgets from a VQRIniModel, passes every user action to the model, then
 * redraws from the model. Run activates the model (folder, index), fills the list and shows the
 * dialog modally. Each button press, double click or cancel goes through afterAction. There a
 * closed model ends the dialog, with OK only when it holds a result path; otherwise the list and
 * the name box are filled again. The model is held by reference, so it must outlive the dialog.
 */
#include "core/windows/TVQRINIFORM.h"

#include "platform/Big5Text.h"
#include "platform/VirtualKeys.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace korz
{

TVQRINIFORM::TVQRINIFORM(VQRIniModel &model, QWidget *parent)
    : Form(Style::Normal, parent), model_(model)
{
    setObjectName(QStringLiteral("VQRINIFORM"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setCaption(QString::fromUtf8(model.Caption()));

    pathlb2 = new QLabel(QString::fromUtf8(model.PathLabel()), this);
    // The folder is read once here; a later change of model.iniFilePath does not show.
    Edit1 = new QLineEdit(fromBig5(model.iniFilePath), this);
    Edit1->setReadOnly(true);
    ListView1 = new QTreeWidget(this);
    ListView1->setRootIsDecorated(false);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({QString::fromUtf8("檔名"), QString::fromUtf8("日期")});
    ListView1->setColumnWidth(0, 165);
    ListView1->setColumnWidth(1, 120);
    ListView1->setFont(QFont(QString::fromUtf8("新細明體")));
    FielLb = new QLabel(QString::fromUtf8("檔案名稱"), this);
    EdFN = new QLineEdit(this);
    BtSS = new QPushButton(QString::fromUtf8(model.ActionCaption()), this);
    btCl = new QPushButton(QString::fromUtf8("取消"), this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(pathlb2, 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 2);
    grid->addWidget(ListView1, 1, 0, 1, 3);
    grid->addWidget(FielLb, 2, 0);
    grid->addWidget(EdFN, 2, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtSS);
    buttons->addWidget(btCl);
    grid->addLayout(buttons, 3, 0, 1, 3);
    resize(330, 300);

    // textEdited fires only on user typing, so the setText calls in refresh and in the row click
    // do not write back into the model.
    connect(EdFN, &QLineEdit::textEdited, this,
            [this](const QString &t) { model_.EdFN = toBig5(t); });
    connect(ListView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // The row index matches the model's entry index because refresh adds the items in
        // Entries() order and sorting is never turned on.
        model_.RowClicked(ListView1->indexOfTopLevelItem(item));
        EdFN->setText(fromBig5(model_.EdFN));
    });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        model_.RowDoubleClicked(ListView1->indexOfTopLevelItem(item));
        afterAction();
    });
    connect(BtSS, &QPushButton::clicked, this, [this] {
        model_.BtSSClick();
        afterAction();
    });
    connect(btCl, &QPushButton::clicked, this, [this] {
        model_.btClClick();
        afterAction();
    });
}

int TVQRINIFORM::Run()
{
    // A failed activation has already closed the model through btClClick, so the dialog is never
    // shown.
    if (!model_.Activate())
        return mrCancel;
    refresh();
    EdFN->setFocus();
    return ShowModal();
}

void TVQRINIFORM::refresh()
{
    ListView1->clear();
    for (const VQRIniEntry &e : model_.Entries())
        ListView1->addTopLevelItem(new QTreeWidgetItem({fromBig5(e.Name), fromBig5(e.Date)}));
    EdFN->setText(fromBig5(model_.EdFN));
}

void TVQRINIFORM::afterAction()
{
    if (model_.Closed()) {
        // Cancel clears the result path, so it always ends as mrCancel. A save or an open closes
        // with a path and ends as mrOk.
        setModalResult(model_.ResultPath().empty() ? mrCancel : mrOk);
        return;
    }
    // A delete leaves the model open, so it ends here and the list shows the index as reloaded
    // after the removal.
    refresh();
}

void TVQRINIFORM::keyPressEvent(QKeyEvent *e)
{
    // The form sees the keys first: Enter is the action button, Esc cancels.
    const VirtualKey vk = VirtualKeyOf(e->key());
    if (vk == VK_RETURN) {
        // click() runs the same connected lambda as a mouse press, so Enter also passes through
        // afterAction.
        BtSS->click();
        return;
    }
    if (vk == VK_ESCAPE) {
        btCl->click();
        return;
    }
    Form::keyPressEvent(e);
}

} // namespace korz
