#pragma once
// The announcements window without widgets: "Bulletin.dat" of the system
// data folder loaded into rows, the chosen announcement kept by its serial
// over a reload, the status line. The main window tells it (cmAnnouncement)
// after every download of the file.
#include "admin/engine/BulletinFile.h"
#include "desks/common/frame/engine/DeskFrame.h"
#include "desks/common/frame/engine/FrameCommands.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korz
{

class BroadcastEngine
{
  public:
    BroadcastEngine(DeskFrame &frame, std::function<void()> changed);

    // "更新公告", also on cmAnnouncement.
    void btnQueryClick();
    // A row of the list (0 the first announcement) was chosen.
    void SelectRow(int row);
    // No rows (the window closes).
    void Clear();

    // The file: "Bulletin.dat" of the system data folder.
    static std::string FilePath();

    const std::vector<Announcement> &rows() const { return rows_; }
    // The chosen row, -1 when there is none.
    int chosenRow() const { return chosen_; }
    const std::string &chosenSerial() const { return serial_; }
    // The chosen row's full text (Big5).
    std::string text() const;
    const std::string &status() const { return status_; } // Big5
    static const char *caption() { return "市場公告"; }

  private:
    void changed();

    DeskFrame &frame_;
    std::function<void()> changed_;
    std::vector<Announcement> rows_;
    int chosen_ = -1;
    std::string serial_;
    std::string status_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    FrameCommands commands_{frame_};
};

} // namespace korz
