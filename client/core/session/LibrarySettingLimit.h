#pragma once
// The library takes every text setting of a connect (identifiers, host, folder
// and profile paths) as a copy of at most 100 bytes. A longer one is refused,
// never cut: a cut path would put the library's files, or read its profile,
// somewhere else than the setting says.
#include <cstddef>
#include <initializer_list>
#include <string>

namespace korz
{

constexpr std::size_t kLibrarySettingMax = 100;

struct NamedSetting {
    const char *name;
    const std::string &value;
};

// Empty when every setting fits; otherwise the refusal (Big5) that names the
// first one that does not, its length and its value.
std::string overlongSettingText(std::initializer_list<NamedSetting> settings);

} // namespace korz
