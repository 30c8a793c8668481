#pragma once
// The main window's menu tree: every item under the name the rest of the
// client knows it by, so handlers, rights and state changes reach an item by
// name. Sub-menu holders are reached by the same names (their menu action);
// separators that carry a name are listed too.
#include <QString>
#include <map>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace korz
{

class MainMenu
{
  public:
    // Builds the whole tree into bar.
    explicit MainMenu(QMenuBar *bar);

    QMenuBar *bar() const { return bar_; }
    // The item of that name, nullptr when there is none.
    QAction *item(const std::string &name) const;
    // The sub-menu that the named item holds, nullptr for a plain item.
    QMenu *menu(const std::string &name) const;
    // Every named item in tree order.
    const std::vector<std::string> &names() const { return order_; }

    // Sets one item's enabled state; an unknown name is ignored.
    void SetMenuEnabled(const std::string &name, bool enabled);
    bool isEnabled(const std::string &name) const;

    // The rate-index sub-menus, in the order the login fills them.
    static const std::vector<std::string> &rateIndexMenus();
    // Adds one rate-index item under a rate-index sub-menu: its caption is the
    // index's name, its tag (QAction::data) the number given. Null for a
    // name that is not a rate-index sub-menu.
    QAction *addRateIndexItem(const std::string &parent, const QString &caption, int tag);
    // Removes every item added by addRateIndexItem.
    void clearRateIndexItems();

  private:
    QMenuBar *bar_;
    std::map<std::string, QAction *> items_;
    std::map<std::string, QMenu *> menus_;
    std::vector<std::string> order_;
};

} // namespace korz
