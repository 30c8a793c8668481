/*
 * Holds the quota file's lines in memory and answers lookups by trader number; each lookup scans
 * the lines in file order, so the first matching line wins.
 */
#include "core/objects/TUserQuota.h"

#include "core/text/CoreText.h"
#include "platform/AppLog.h"

namespace korz
{

TUserQuota *UserQuota = nullptr;

void TUserQuota::LoadFromFile(const std::string &FileName)
{
    std::vector<std::string> lines;
    if (!fileExists(FileName) || !readTextLines(FileName, lines)) {
        appLog("Build Quota List , File not Exist" + FileName, 1);
        return;
    }
    Lines = std::move(lines);
}

std::string TUserQuota::GetQuota(const std::string &Number, int Index) const
{
    // The cap keeps the offset 28 + 24 * Index within int range: at 10000000 it is 240000028.
    if (Index < 0 || Index > 10000000)
        return std::string();
    for (const std::string &line : Lines)
        if (midText(line, 5, 5) == Number && line.size() >= 9)
            return midText(line, 28 + 24 * Index, 12);
    return std::string();
}

} // namespace korz
