#include "stores/BaseArchive.h"

#include "stores/CsvTable.h"
#include "stores/GatewayIo.h"
#include "stores/GatewayText.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace korzgw
{

namespace
{

const size_t kBondIdWidth = 7;
const size_t kBondNameWidth = 16;

// The files of a folder but its folders, sorted by name: each is read as a
// plain file, so anything else by a member's name is refused by name.
bool listFiles(const std::string &dir, std::vector<std::string> &names, std::string &error)
{
    DIR *d = ::opendir(dir.c_str());
    if (!d) {
        error = "cannot read the folder " + dir;
        return false;
    }
    while (dirent *e = ::readdir(d)) {
        std::string name = e->d_name;
        struct stat st {
        };
        if (name[0] != '.' &&
            !(::stat((dir + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
            names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return true;
}

// A line per bond: ID (7), name (16 Big5 bytes), when-issued flag.
bool bondList(const std::string &path, std::string &bytes, std::string &error)
{
    CsvTable bonds;
    // A market without bonds is a data folder cut short: refused by its name.
    const CsvForm form{
        {keyColumn("id"), {"name"}, {"whenIssued", CsvCell::Flag}}, false, false, true};
    if (!bonds.load(path, form, error))
        return false;
    bytes.clear();
    for (size_t r = 0; r < bonds.rowCount(); ++r) {
        const std::string id = bonds.cell(r, "id");
        std::string name;
        if (id.size() != kBondIdWidth)
            return bonds.refuse(r, "the bond ID is not seven characters", error);
        if (!toBig5(bonds.cell(r, "name"), name, error))
            return bonds.refuse(r, error, error);
        const std::string flag = bonds.cell(r, "whenIssued") == "Y" ? "Y" : "N";
        bytes += id + fitBig5(name, kBondNameWidth) + flag + "\r\n";
    }
    return true;
}

// Every file of a folder but its folders as a member, its UTF-8 text in Big5
// with CR LF.
bool textMembers(const std::string &dir, std::vector<ArchiveMember> &members, std::string &error)
{
    std::vector<std::string> names;
    if (!listFiles(dir, names, error))
        return false;
    for (const std::string &name : names) {
        std::string text, big5;
        if (!readFileBytes(dir + "/" + name, text, error))
            return false;
        if (!toBig5(text, big5, error)) {
            error = dir + "/" + name + ": " + error;
            return false;
        }
        members.push_back({name, withCrLf(big5)});
    }
    return true;
}

} // namespace

bool BaseArchive::build(const std::string &folder, std::string &error)
{
    members_.clear();
    const std::string baseDir = folder + "/base";
    if (!textMembers(baseDir, members_, error))
        return false;
    std::string groupIni;
    for (const ArchiveMember &m : members_)
        if (m.name == "Group.ini")
            groupIni = m.bytes;
    if (groupIni.empty()) {
        error = baseDir + "/Group.ini is missing";
        return false;
    }

    std::string bonds;
    if (!bondList(folder + "/bonds.csv", bonds, error))
        return false;
    members_.push_back({"BondList", bonds});
    members_.push_back({"bondlist", bonds});

    // The default profile for a user without a stored one: a tar archive
    // without a gzip layer, holding the default group settings and the files
    // of profile/ (an empty window-group index).
    std::vector<ArchiveMember> profileFiles{{"Group.ini", groupIni}};
    if (!textMembers(folder + "/profile", profileFiles, error))
        return false;
    std::string profile;
    if (!tarArchive(profileFiles, profile, error))
        return false;
    members_.push_back({"UserProfile.tar.gz", profile});

    std::sort(members_.begin(), members_.end(),
              [](const ArchiveMember &a, const ArchiveMember &b) { return a.name < b.name; });
    return tarArchive(members_, tar_, error) && gzipNamed("korz", tar_, gzip_, error);
}

} // namespace korzgw
