#pragma once
// One tab of the dealer group window as the user sees it: the group box, the
// name box, the two dealer lists with their move buttons, the action buttons,
// the change time and the status line. The window (TfrmBrokerGRP) shows an
// engine's state on it and hands its input to the engine; the page holds no
// state of its own.
#include "admin/engine/GroupTabEngine.h"

#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace korz
{

// What a page shows (Big5 texts).
struct GroupPageState {
    std::vector<std::string> groupItems;
    std::string groupText;
    bool groupEnabled = true;
    std::string nameLabel, nameText;
    bool nameShown = false, nameEnabled = false;
    std::vector<std::string> all, selected;
    bool movesEnabled = false;
    std::array<bool, 6> enabled{}, down{}; // by GroupButton
    std::string status, changeTime;
};

// The keys the group box treats apart.
enum class GroupBoxKey { Enter, Letter, Other };

class BrokerGroupPage : public QWidget
{
    Q_OBJECT
  public:
    struct Layout {
        int index;                // the tab's number: the suffix of its component names
        bool nameBox;             // the name box and its label
        bool addDelete;           // "新增" and "刪除"
        bool changeTime;          // "異動日期："
        bool addAll;              // the add-all button
        const char *moveHints[4]; // add selected, add all, remove selected, remove all
        bool notes;               // the two notes of the quote tab
    };
    explicit BrokerGroupPage(const Layout &layout, QWidget *parent = nullptr);

    void show(const GroupPageState &s);
    // The texts typed into the group box and the name box (Big5); whether the
    // name survives the Big5 conversion.
    std::string groupText() const;
    std::string nameText(bool &representable) const;
    std::vector<int> selectedRows(bool allList) const;
    static GroupBoxKey keyOf(int qtKey, const QString &text);

    // Input, forwarded to the window.
    std::function<void(GroupButton)> onButton;
    std::function<void(int move)>
        onMove; // 0 add selected, 1 add all, 2 remove selected, 3 remove all
    std::function<void(bool allList)> onDoubleClick;
    std::function<void(int index)> onChosen;
    std::function<void(GroupBoxKey)> onGroupKey;

    QComboBox *cboGroup = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *edtName = nullptr;
    QListWidget *lstAll = nullptr, *lstSelected = nullptr;
    std::array<QToolButton *, 4> moves{};
    std::array<QToolButton *, 6> buttons{}; // by GroupButton; null where the tab has none
    QLabel *lblChangeTime = nullptr;
    QLabel *pnlStatus = nullptr;

  protected:
    bool eventFilter(QObject *o, QEvent *e) override;

  private:
    bool showing_ = false;
};

} // namespace korz
