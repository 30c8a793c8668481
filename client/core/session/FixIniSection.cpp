/*
 * Reads and writes section FIX through one table: Keys pairs each key name with its member of
 * FixConnectionSettings and its default. Read, Write and WriteKey all loop over that table, and
 * the port and heartbeat helpers turn the texts into numbers.
 */
#include "core/session/FixIniSection.h"

#include "core/text/CoreText.h"
#include "platform/IniFile.h"

namespace korz
{

namespace
{
// A server's ports lie this far above the production host's.
constexpr int kServerPortStep = 1000;
} // namespace

const std::vector<FixIniSection::Key> &FixIniSection::Keys()
{
    using S = FixConnectionSettings;
    // Built once, on the first call.
    static const std::vector<Key> keys = {
        {"msgSenderID", &S::msgSenderID, ""},
        {"msgHost", &S::msgHost, ""},
        {"msgPort", &S::msgPort, std::to_string(DefaultMsgPort)},
        {"fileSenderID", &S::fileSenderID, ""},
        {"FileHost", &S::FileHost, ""},
        {"FilePort", &S::FilePort, std::to_string(DefaultFilePort)},
        {"BasePath", &S::BasePath, ""},
        {"Profile", &S::Profile, ""},
        {"HeartBeat", &S::HeartBeat, std::to_string(DefaultHeartBeat)},
    };
    return keys;
}

// Linear search by member pointer; a pointer not in the table yields the first key.
const FixIniSection::Key &FixIniSection::KeyOf(Field value)
{
    for (const Key &k : Keys())
        if (k.Value == value)
            return k;
    return Keys().front(); // every field has its key
}

FixIniSection::FixIniSection(std::string iniPath) : iniPath_(std::move(iniPath)) {}

FixConnectionSettings FixIniSection::Read() const
{
    const IniFile ini(iniPath_);
    FixConnectionSettings s;
    for (const Key &k : Keys())
        s.*k.Value = ini.readString(Section, k.Name, k.Default);
    return s;
}

bool FixIniSection::Write(const FixConnectionSettings &settings) const
{
    IniFile ini(iniPath_);
    for (const Key &k : Keys())
        if (!ini.writeString(Section, k.Name, settings.*k.Value))
            return false;
    return true;
}

bool FixIniSection::WriteKey(Field value, const std::string &text) const
{
    return IniFile(iniPath_).writeString(Section, KeyOf(value).Name, text);
}

int FixIniSection::MsgPort(const std::string &text, int serverIndex)
{
    // Example: text "21188" and server 2 give 23188; the text "abc" gives 21188 + 2000 as well.
    return intOrDefault(text, DefaultMsgPort) + kServerPortStep * serverIndex;
}

int FixIniSection::FilePort(const std::string &text, int serverIndex)
{
    return intOrDefault(text, DefaultFilePort) + kServerPortStep * serverIndex;
}

int FixIniSection::HeartBeatSeconds(const std::string &text)
{
    // A text that is not a number falls back to 10, not to the default of 6 used for a missing
    // key.
    return intOrDefault(text, FallbackHeartBeat);
}

} // namespace korz
