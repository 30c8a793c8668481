#pragma once
// What the window-group dialog does, without its widgets: the index of named
// group files ("name,date,path" under AppName + name in section UserName),
// the file number handed out for a save, and the save, open and delete rules.
// Texts are Big5 bytes; the folder ends with "/".
#include <string>
#include <vector>

namespace korz
{

enum class TActionMode { aSave, aOpen, aDelete };

struct VQRIniEntry {
    std::string Name, Date, Path;
};

class VQRIniModel
{
  public:
    TActionMode ActionMode = TActionMode::aOpen;
    std::string iniFileName;
    std::string iniFilePath;
    std::string AppName;
    std::string UserName;

    // The name box (EdFN), as typed.
    std::string EdFN;

    // Caption, folder label and action button of the mode (UTF-8, shown only).
    const char *Caption() const;
    const char *PathLabel() const;
    const char *ActionCaption() const;

    // Activation: creates the folder, then loads the index. False when the
    // folder cannot be had ("設定檔路徑錯誤!" shown); the dialog then cancels.
    bool Activate();
    // Save mode first takes the next file number; then the entries are read.
    void LoadIndex();

    const std::vector<VQRIniEntry> &Entries() const { return entries_; }
    const std::string &ResultPath() const { return resultPath_; }
    bool Closed() const { return closed_; }

    void RowClicked(int row);
    // Copies the row's name and presses the action button.
    void RowDoubleClicked(int row);
    // The action button (BtSS); may close the dialog. Open and delete take
    // the group's file in the dialog's folder by its own name, whatever
    // folder the index names (it travels in the profile). Save only closes
    // with the new file's path: the index changes in CommitSave.
    void BtSSClick();
    // After a save, once the group was written whole at ResultPath: the
    // index names it under the saved name, and only then the file of the
    // group it replaces is removed. An index that cannot be written is told
    // in a box naming it; the new file is removed and the old group stays.
    bool CommitSave();
    // "取消".
    void btClClick();

    // "yyyy/mm/dd AM/PM hh:mm" of the client clock (12-hour clock).
    static std::string SaveTimeText();

  private:
    std::string indexPath() const { return iniFilePath + iniFileName; }
    int findEntry(const std::string &name) const;
    void save();
    void open();
    void remove();

    std::vector<VQRIniEntry> entries_;
    std::string resultPath_;
    // What a save enters into the index: its key, its value and the path
    // the index named under that key before (empty for a new name).
    std::string savedKey_, savedValue_, replacedPath_;
    bool closed_ = false;
};

} // namespace korz
