#pragma once
// Section FIX of the program's ini file: its keys with their defaults, read
// and written here alone. The settings dialog writes them all, the login reads
// them and rewrites BasePath, Profile and HeartBeat, and ./run.sh writes the
// same keys for its korzgw.
#include <string>
#include <vector>

namespace korz
{

// The connection settings as section FIX holds them (texts, Big5).
struct FixConnectionSettings {
    std::string BasePath, Profile, HeartBeat;
    std::string msgSenderID, msgHost, msgPort;
    std::string fileSenderID, FileHost, FilePort;
};

class FixIniSection
{
  public:
    static constexpr const char *Section = "FIX";
    static constexpr int DefaultMsgPort = 21188;
    static constexpr int DefaultFilePort = 21288;
    static constexpr int DefaultHeartBeat = 6;
    // The heartbeat of a HeartBeat that is no whole number, at connect time.
    static constexpr int FallbackHeartBeat = 10;

    using Field = std::string FixConnectionSettings::*;
    struct Key {
        const char *Name;
        Field Value;
        std::string Default; // what a missing key reads as
    };
    // Every key, in the order the settings dialog writes them.
    static const std::vector<Key> &Keys();
    static const Key &KeyOf(Field value);

    explicit FixIniSection(std::string iniPath);

    // Every key; a missing one reads as its default.
    FixConnectionSettings Read() const;
    // Every key in the dialog's order; false at the first that could not be
    // written (those before it are written).
    bool Write(const FixConnectionSettings &settings) const;
    bool WriteKey(Field value, const std::string &text) const;

    // A port text and the server index: the port the channel connects to
    // (the default for a text that is no whole number).
    static int MsgPort(const std::string &text, int serverIndex);
    static int FilePort(const std::string &text, int serverIndex);
    static int HeartBeatSeconds(const std::string &text);

  private:
    std::string iniPath_;
};

} // namespace korz
