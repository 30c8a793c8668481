#pragma once
// The main window's side of window groups: one ini file per group with a
// section per child window, the group list read from the index
// "VQRSETUP.ini" of the user folder, and the menu items of the groups.
// What the store needs of the main window comes through WindowGroupHost.
#include "core/objects/ProfileFileNames.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace korz
{

class Form;

class WindowGroupHost
{
  public:
    virtual ~WindowGroupHost() = default;
    // The main window's child windows, in order.
    virtual QList<Form *> ChildForms() = 0;
    virtual void CloseChildForms(bool keepQuotes) = 0;
    // The window a saved section stands for, or none (tag as read, rate index name).
    virtual Form *CreateWindowByTag(const std::string &tag, const std::string &rateName) = 0;
};

struct TWinGrpRec {
    std::string Name;
    std::string Path;
};

class WindowGroupStore
{
  public:
    static constexpr const char *IndexFileName = WindowGroupIndex::FileName;
    static constexpr const char *AppName = WindowGroupIndex::KeyPrefix;
    static constexpr const char *UserName = WindowGroupIndex::Section;
    // Items of the "視窗" menu before the group items.
    static constexpr int FixedMenuItems = 8;

    // Windows bound to a rate index keep its name as RateOptoinNum.
    static bool IsRateIndexTag(int tag);

    // "儲存視窗組合": with no child window but the message log an error box
    // (such a group would reopen nothing); otherwise the dialog,
    // the group file, the list and menu anew. The profile is marked changed.
    void mnuWinGrpClick(WindowGroupHost &host, const std::string &userDir);
    // "取出視窗組合".
    void mnuScreenClick(WindowGroupHost &host, const std::string &userDir);
    // "刪除視窗組合".
    void mnuDelWinGrpClick(const std::string &userDir);
    // A group item of the menu: the group of that name.
    void OpenGroupFromMenu(const std::string &name, WindowGroupHost &host);

    // Writes every child window but the message log into the group file and
    // asks each to add its own layout (cmSaveLayout), all of it in memory
    // first, and then the file whole at once. False with Error set (the file
    // layer's words, naming the file) when it cannot be written; whatever
    // stood at its name then stays.
    static bool SaveIni(const std::string &path, const QList<Form *> &children,
                        std::string *error = nullptr);
    // Reopens a group: the children closed (quote windows kept), then one
    // window per section placed and told to load its layout (cmLoadLayout).
    static void LoadWindowGroup(const std::string &path, WindowGroupHost &host);

    // The list anew from the index file; then the menu.
    void GetMDIFrmBox1(const std::string &indexPath);
    const std::vector<TWinGrpRec> &List() const { return list_; }
    void Clear() { list_.clear(); }

    // The menu whose items after the fixed ones are the groups; a click on one
    // calls openGroup with its name (Big5).
    void setMenu(QMenu *menu, std::function<void(const std::string &name)> openGroup);
    void RebuildGroupMenu();

  private:
    std::vector<TWinGrpRec> list_;
    QPointer<QMenu> menu_;
    std::string folder_; // of the index, where its group files are looked up
    std::function<void(const std::string &)> openGroup_;
};

} // namespace korz
