/*
 * Builds one tab of the dealer group window from a Layout and then only acts as a view. show()
 * copies a GroupPageState onto the widgets, and user input leaves through the on... callbacks,
 * each run inside guarded under a handler name. Widgets the Layout leaves out are never created,
 * so their pointers stay null and show() skips them. While show() runs, the showing_ flag and a
 * signal blocker keep its own changes from reaching onChosen. eventFilter sorts key presses on the
 * group box with keyOf and upper-cases typed letters before onGroupKey sees them.
 */
#include "admin/BrokerGroupPage.h"

#include "platform/Big5Text.h"
#include "platform/Guarded.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

namespace korz
{
namespace
{

// Converts the UTF-8 caption literals of this file; data texts go through fromBig5 instead.
QString pageText(const char *s)
{
    return QString::fromUtf8(s);
}

// The name box takes at most ten bytes of Big5 text.
class Big5LengthValidator : public QValidator
{
  public:
    Big5LengthValidator(int bytes, QObject *parent) : QValidator(parent), bytes_(bytes) {}
    State validate(QString &input, int &) const override
    {
        // Length is counted by big5Length rather than in QString characters. An over-long text is
        // Invalid, never Intermediate, so the edit refuses the keystroke that would cross the
        // limit.
        return big5Length(input) <= bytes_ ? Acceptable : Invalid;
    }

  private:
    int bytes_;
};

// Compares item by item after converting each Big5 string, and a count mismatch stops before any
// item is read. Any difference clears and rebuilds the whole list, which drops its selection.
void setItems(QListWidget *list, const std::vector<std::string> &items)
{
    bool same = list->count() == int(items.size());
    for (int i = 0; same && i < list->count(); ++i)
        same = list->item(i)->text() == fromBig5(items[size_t(i)]);
    if (same)
        return; // the user's selection stays
    list->clear();
    for (const std::string &s : items)
        list->addItem(fromBig5(s));
}

} // namespace

BrokerGroupPage::BrokerGroupPage(const Layout &layout, QWidget *parent) : QWidget(parent)
{
    // The tab's index is appended to every object name, so two pages get distinct names such as
    // cboGroup0 and cboGroup1.
    const QString n = QString::number(layout.index);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(3);

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(pageText("組合名稱："), this), 0, 0);
    cboGroup = new QComboBox(this);
    cboGroup->setObjectName("cboGroup" + n);
    // Editable with NoInsert: typed text stays in the edit field, where groupText() reads it, and
    // is never added as an item.
    cboGroup->setEditable(true);
    cboGroup->setInsertPolicy(QComboBox::NoInsert);
    cboGroup->setMinimumWidth(150);
    // Both the combo and its line edit are filtered because a key press can reach either one, and
    // eventFilter accepts both.
    cboGroup->installEventFilter(this);
    cboGroup->lineEdit()->installEventFilter(this);
    top->addWidget(cboGroup, 0, 1);
    // Without nameBox, lblName and edtName stay null; show() and nameText() test edtName before
    // touching either.
    if (layout.nameBox) {
        lblName = new QLabel(this);
        lblName->setObjectName("lblName" + n);
        edtName = new QLineEdit(this);
        edtName->setObjectName("edtName" + n);
        // The validator is parented to edtName, so it is deleted with the edit.
        edtName->setValidator(new Big5LengthValidator(kGroupNameBytes, edtName));
        top->addWidget(lblName, 1, 0);
        top->addWidget(edtName, 1, 1);
    }
    top->setColumnStretch(2, 1);
    root->addLayout(top);

    auto *lists = new QHBoxLayout;
    // Builds a captioned column with an extended-selection list and returns both the layout and
    // the list, so the caller can keep the list pointer.
    auto column = [this](const char *caption, const QString &name) {
        auto *box = new QVBoxLayout;
        box->addWidget(new QLabel(pageText(caption), this));
        auto *l = new QListWidget(this);
        l->setObjectName(name);
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        box->addWidget(l);
        return std::make_pair(box, l);
    };
    auto left = column("可選擇之證券商", "lstAll" + n);
    lstAll = left.second;
    lists->addLayout(left.first, 1);
    auto *mid = new QVBoxLayout;
    mid->addStretch();
    // The index i is what onMove receives, so the caption order must match the move order of
    // onMove.
    const char *captions[4] = {">", ">>", "<", "<<"};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName("btnMove" + n + QString::number(i));
        b->setText(QString::fromLatin1(captions[i]));
        b->setMinimumWidth(32);
        // An empty hint gives no tooltip; the pointer itself is dereferenced, so each of the four
        // hints must be non-null.
        if (*layout.moveHints[i])
            b->setToolTip(pageText(layout.moveHints[i]));
        // Only the add-all button depends on the layout. It is still created and stored in moves,
        // so show() enables it like the others even while hidden.
        b->setVisible(i != 1 || layout.addAll);
        connect(b, &QToolButton::clicked, this, [this, i] {
            guarded("btnMoveClick", [&] {
                if (onMove)
                    onMove(i);
            });
        });
        moves[size_t(i)] = b;
        mid->addWidget(b);
    }
    mid->addStretch();
    lists->addLayout(mid);
    auto right = column("已選擇之證券商", "lstSelected" + n);
    lstSelected = right.second;
    lists->addLayout(right.first, 1);
    root->addLayout(lists, 1);
    // One handler serves both lists: onDoubleClick gets true for lstAll and false for lstSelected.
    for (QListWidget *l : {lstAll, lstSelected})
        connect(l, &QListWidget::itemDoubleClicked, this, [this, l](QListWidgetItem *) {
            guarded("lstDblClick", [&] {
                if (onDoubleClick)
                    onDoubleClick(l == lstAll);
            });
        });

    auto *actions = new QHBoxLayout;
    // Rows whose shown flag is false create no button, which leaves that slot of buttons null.
    const struct {
        GroupButton b;
        const char *name, *caption;
        bool shown;
    } rows[] = {
        {GroupButton::Query, "cmdQuery", "查詢", true},
        {GroupButton::Add, "cmdAdd", "新增", layout.addDelete},
        {GroupButton::Modify, "cmdModify", "修改", true},
        {GroupButton::Delete, "cmdDelete", "刪除", layout.addDelete},
        {GroupButton::Send, "cmdQ_Send", "申報", true},
        {GroupButton::Cancel, "cmdCancel", "取消", true},
    };
    for (const auto &r : rows) {
        if (!r.shown)
            continue;
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(r.name) + n);
        b->setText(pageText(r.caption));
        // Checkable so that show() can hold a button down from the state's down array.
        b->setCheckable(true);
        b->setMinimumWidth(44);
        const GroupButton which = r.b;
        connect(b, &QToolButton::clicked, this, [this, which] {
            guarded("cmdClick", [&] {
                if (onButton)
                    onButton(which);
            });
        });
        // Indexed by GroupButton, so enabled[i] and down[i] in show() reach the same button.
        buttons[size_t(which)] = b;
        actions->addWidget(b);
    }
    actions->addStretch();
    // Without changeTime, lblChangeTime stays null and show() skips it.
    if (layout.changeTime) {
        actions->addWidget(new QLabel(pageText("異動日期："), this));
        lblChangeTime = new QLabel(this);
        lblChangeTime->setObjectName("lblChangeTime" + n);
        lblChangeTime->setMinimumWidth(130);
        actions->addWidget(lblChangeTime);
    }
    root->addLayout(actions);

    // This caption stays until show() is given a nonempty status.
    pnlStatus = new QLabel(pageText("申報訊息"), this);
    pnlStatus->setObjectName("pnlStatus" + n);
    QPalette p = pnlStatus->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::yellow);
    pnlStatus->setPalette(p);
    pnlStatus->setAutoFillBackground(true);
    root->addWidget(pnlStatus);
    if (layout.notes) {
        root->addWidget(
            new QLabel(pageText("註1：已送出之報價單，報價單對象不會因修改而變更。"), this));
        root->addWidget(
            new QLabel(pageText("註2：重新開啟報價視窗，新的報價對象才會生效。"), this));
    }

    // activated fires on the user's choice, not on setCurrentIndex; showing_ also drops any call
    // made while show() runs.
    connect(cboGroup, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        guarded("cboGroupChange", [&] {
            if (!showing_ && onChosen)
                onChosen(i);
        });
    });
}

// Return and the keypad Enter both count as Enter. Letter needs exactly one character from
// lowercase a to z: typing a gives Letter, while Shift+A (text A) or a digit gives Other.
GroupBoxKey BrokerGroupPage::keyOf(int qtKey, const QString &text)
{
    // The one place where this window compares key codes.
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter)
        return GroupBoxKey::Enter;
    if (text.size() == 1 && text[0] >= QLatin1Char('a') && text[0] <= QLatin1Char('z'))
        return GroupBoxKey::Letter;
    return GroupBoxKey::Other;
}

bool BrokerGroupPage::eventFilter(QObject *o, QEvent *e)
{
    // Only key presses on the group combo or its line edit are handled here; everything else goes
    // to the base filter.
    if (e->type() != QEvent::KeyPress || (o != cboGroup && o != cboGroup->lineEdit()))
        return QWidget::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    const GroupBoxKey key = keyOf(k->key(), k->text());
    if (key == GroupBoxKey::Letter) {
        // Group names are typed in capitals.
        cboGroup->lineEdit()->insert(k->text().toUpper());
        // The letter is inserted before onGroupKey runs, so the callback already sees the
        // upper-cased text. Returning true keeps the lowercase key from being typed as well.
        if (onGroupKey)
            guarded("cboGroupKeyPress", [&] { onGroupKey(key); });
        return true;
    }
    if (onGroupKey)
        guarded("cboGroupKeyPress", [&] { onGroupKey(key); });
    // Enter is consumed after the callback; Other keys return false and reach the combo normally.
    return key == GroupBoxKey::Enter;
}

void BrokerGroupPage::show(const GroupPageState &s)
{
    // showing_ stays true for the whole update and is reset only at the end, so the activated
    // handler ignores anything that fires in between.
    showing_ = true;
    {
        const QSignalBlocker block(cboGroup);
        QStringList items;
        for (const std::string &g : s.groupItems)
            items << fromBig5(g);
        QStringList now;
        for (int i = 0; i < cboGroup->count(); ++i)
            now << cboGroup->itemText(i);
        // Items are replaced only when the list differs, so an unchanged list is left as it is.
        if (now != items) {
            cboGroup->clear();
            cboGroup->addItems(items);
        }
        const QString text = fromBig5(s.groupText);
        const int at = items.indexOf(text);
        // A text that is one of the items makes that item current. If it is not, or the current
        // text still differs, the edit text is set directly, so the box can show a text that is
        // not in its list.
        if (at >= 0 && cboGroup->currentIndex() != at)
            cboGroup->setCurrentIndex(at);
        if (cboGroup->currentText() != text)
            cboGroup->setEditText(text);
        cboGroup->setEnabled(s.groupEnabled);
    }
    if (edtName) {
        lblName->setText(fromBig5(s.nameLabel));
        // Written only on change, so the cursor in the name box is not reset by every show().
        if (edtName->text() != fromBig5(s.nameText))
            edtName->setText(fromBig5(s.nameText));
        lblName->setVisible(s.nameShown);
        edtName->setVisible(s.nameShown);
        edtName->setEnabled(s.nameEnabled);
    }
    setItems(lstAll, s.all);
    setItems(lstSelected, s.selected);
    // movesEnabled governs all four move buttons together, hidden ones included.
    for (QToolButton *m : moves)
        m->setEnabled(s.movesEnabled);
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]) {
            buttons[i]->setEnabled(s.enabled[i]);
            buttons[i]->setChecked(s.down[i]);
        }
    if (lblChangeTime)
        lblChangeTime->setText(fromBig5(s.changeTime));
    // An empty status leaves the previous message on the panel instead of clearing it.
    if (!s.status.empty())
        pnlStatus->setText(fromBig5(s.status));
    showing_ = false;
}

std::string BrokerGroupPage::groupText() const
{
    // For an editable combo the current text is whatever is in the edit field, typed or chosen.
    return toBig5(cboGroup->currentText());
}

// With no name box the name is empty and counts as representable. Otherwise the text goes to Big5
// and back; if the round trip changes it, some character had no Big5 form, so representable is
// false, and the converted bytes are still returned.
std::string BrokerGroupPage::nameText(bool &representable) const
{
    if (!edtName) {
        representable = true;
        return std::string();
    }
    const QString text = edtName->text();
    const std::string bytes = toBig5(text);
    representable = fromBig5(bytes) == text;
    return bytes;
}

// Returns the row numbers of the selected items in ascending order; allList picks lstAll, false
// picks lstSelected.
std::vector<int> BrokerGroupPage::selectedRows(bool allList) const
{
    const QListWidget *l = allList ? lstAll : lstSelected;
    std::vector<int> rows;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

} // namespace korz
