/*
 * Checks connect settings against the library's byte limit and builds the refusal text for the
 * first setting that is too long.
 */
#include "core/session/LibrarySettingLimit.h"

#include "platform/Big5Text.h"

namespace korz
{

std::string overlongSettingText(std::initializer_list<NamedSetting> settings)
{
    for (const NamedSetting &s : settings) {
        // Exactly 100 bytes fits; 101 is refused.
        if (s.value.size() <= kLibrarySettingMax)
            continue;
        return big5("FIX 無法連線：設定 ") + s.name + big5(" 長 ") +
               std::to_string(s.value.size()) + big5(" 位元組，超過 ") +
               std::to_string(kLibrarySettingMax) + big5(" 位元組的上限：") + s.value;
    }
    return std::string();
}

} // namespace korz
