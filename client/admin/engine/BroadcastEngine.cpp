/*
 * Loads the announcements file into rows on request and keeps one row chosen across reloads.
 * btnQueryClick, run by the button or by cmAnnouncement, reads the file, rebuilds the rows and
 * chooses again the row whose serial matches the last one chosen. SelectRow records that serial.
 * Every path ends in the changed callback so the view redraws.
 */
#include "admin/engine/BroadcastEngine.h"

#include "core/objects/TplixAP.h"
#include "core/text/CommandCodes.h"
#include "core/text/CoreText.h"
#include "platform/Big5Text.h"
#include "platform/MessageBox.h"

#include <algorithm>

namespace korz
{

BroadcastEngine::BroadcastEngine(DeskFrame &frame, std::function<void()> changed)
    : frame_(frame), changed_(std::move(changed)), status_(big5("市場公告資料"))
{
    commands_.set(cmAnnouncement, [this](const std::string &) { btnQueryClick(); });
}

void BroadcastEngine::changed()
{
    if (changed_)
        changed_();
}

std::string BroadcastEngine::FilePath()
{
    // Empty without the application object, and btnQueryClick then reports the file as missing.
    return plixAP ? plixAP->GetSystemDataDir() + "Bulletin.dat" : std::string();
}

std::string BroadcastEngine::text() const
{
    return chosen_ >= 0 && chosen_ < int(rows_.size()) ? rows_[size_t(chosen_)].fullText
                                                       : std::string();
}

void BroadcastEngine::btnQueryClick()
{
    const std::string path = FilePath();
    // A download replaces the file whole when it ends; a file that is not
    // there (none fetched yet) keeps the rows shown.
    if (path.empty() || !fileExists(path)) {
        status_ = big5("公告檔不存在 !");
        changed();
        return;
    }
    std::vector<std::string> lines;
    if (!readTextLines(path, lines)) {
        status_ = big5("公告檔無法讀取 !");
        changed();
        return;
    }
    if (std::all_of(lines.begin(), lines.end(), [](const std::string &l) { return l.empty(); })) {
        // The message box waits for the user. If the engine is destroyed meanwhile, the weak
        // pointer expires and the method returns without touching members.
        const std::weak_ptr<int> alive = life_;
        MessageBox(MsgKind::Information, QString::fromUtf8("無公告資料"));
        if (alive.expired())
            return;
    } else {
        rows_ = BuildAnnouncements(lines);
    }
    // Falls back to the first row when the remembered serial is gone. Trimming lets padded serials
    // compare equal.
    int row = rows_.empty() ? -1 : 0;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (trimText(rows_[i].serial) == trimText(serial_)) {
            row = int(i);
            break;
        }
    status_ = big5("市場公告資料查詢成功");
    SelectRow(row);
}

void BroadcastEngine::SelectRow(int row)
{
    chosen_ = row >= 0 && row < int(rows_.size()) ? row : -1;
    if (chosen_ >= 0)
        serial_ = rows_[size_t(chosen_)].serial;
    changed();
}

void BroadcastEngine::Clear()
{
    rows_.clear();
    chosen_ = -1;
    changed();
}

} // namespace korz
