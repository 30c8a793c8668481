#pragma once
// The traders' trading quotas, the lines of "UserQuota.txt".
#include <string>
#include <vector>

namespace korz
{

class TUserQuota
{
  public:
    std::vector<std::string> Lines;

    // A missing file keeps the old lines and logs at level 1.
    void LoadFromFile(const std::string &FileName);
    // The 12 bytes at 28 + 24 * Index of the first line whose bytes 5-9 are
    // Number (cut where the line ends); empty when no line has it.
    std::string GetQuota(const std::string &Number, int Index) const;
};

extern TUserQuota *UserQuota;

} // namespace korz
