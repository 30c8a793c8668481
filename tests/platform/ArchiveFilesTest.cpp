// gzip and tar of the login's downloads: what is unpacked, and that hostile
// archives write nothing at all.
#include "platform/ArchiveFiles.h"
#include "FileSizeLimit.h"
#include "GzipFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace korz;

namespace
{

// One tar entry for writeTar: data is written only for a regular file without a link, and link is
// the symlink target for AE_IFLNK or the hard-link name for a regular file.
struct Member {
    std::string name;
    mode_t type; // AE_IFREG, AE_IFDIR, AE_IFLNK, AE_IFCHR
    std::string data;
    std::string link; // symlink target or hard link name
};

// Builds archives directly with libarchive rather than through ArchiveFiles, so a test can craft
// entries such as absolute or dot-dot paths, links and devices; the gzip filter is optional.
void writeTar(const std::string &path, const std::vector<Member> &members, bool gzip = false)
{
    archive *a = archive_write_new();
    archive_write_set_format_pax_restricted(a);
    if (gzip)
        archive_write_add_filter_gzip(a);
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
    for (const Member &m : members) {
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, m.name.c_str());
        archive_entry_set_filetype(e, m.type);
        archive_entry_set_perm(e, 0644);
        if (m.type == AE_IFLNK)
            archive_entry_set_symlink(e, m.link.c_str());
        // A regular entry with a hard-link name carries no data of its own.
        if (m.type == AE_IFREG && !m.link.empty())
            archive_entry_set_hardlink(e, m.link.c_str());
        if (m.type == AE_IFCHR)
            archive_entry_set_rdev(e, makedev(1, 3));
        // The size in the header must match the bytes written after it, so it is zero for links
        // and for non-regular entries.
        archive_entry_set_size(e, m.type == AE_IFREG && m.link.empty() ? m.data.size() : 0);
        archive_write_header(a, e);
        if (m.type == AE_IFREG && m.link.empty())
            archive_write_data(a, m.data.data(), m.data.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// Lists the names directly in dir, including hidden and system entries and symlinks but not . and
// .., sorted by name and not recursive, so a leftover temporary file shows up.
std::vector<std::string> tree(const std::string &dir)
{
    std::vector<std::string> out;
    QDir d(QString::fromStdString(dir));
    for (const QString &e : d.entryList(
             QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name))
        out.push_back(e.toStdString());
    return out;
}

// Each test gets a fresh temporary root with a target folder and an outside folder; outside stays
// empty unless an entry escapes target.
class ArchiveFilesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Each folder ends in "/" so file names can be appended directly.
        root = tmp.path().toStdString() + "/";
        target = root + "target/";
        outside = root + "outside/";
        QDir().mkpath(QString::fromStdString(target));
        QDir().mkpath(QString::fromStdString(outside));
    }
    QTemporaryDir tmp;
    std::string root, target, outside;
};

} // namespace

TEST_F(ArchiveFilesTest, PackedFolderComesBackFileForFile)
{
    const std::string user = root + "user/";
    QDir().mkpath(QString::fromStdString(user + "sub"));
    korztest::writeFileBytes(user + "Group.ini", "[COMMON]\r\nFraBpRange=3\r\n");
    // Non-ASCII bytes must come back unchanged through pack and unpack.
    korztest::writeFileBytes(user + "VQRSETUP.ini", std::string("\xa4\xa4\r\n", 4));
    korztest::writeFileBytes(user + "sub/skip.txt", "not packed");
    ASSERT_EQ(::symlink((outside).c_str(), (user + "link").c_str()), 0);

    std::string error;
    // Only the two top-level plain files are packed; the sub folder and the symlink are left out,
    // so both calls return 2.
    ASSERT_EQ(ArchiveFiles::CreateTar(root + "p.tar", user, &error), 2) << error;
    EXPECT_EQ(ArchiveFiles::Untar(root + "p.tar", target, &error), 2) << error;
    EXPECT_EQ(tree(target), (std::vector<std::string>{"Group.ini", "VQRSETUP.ini"}));
    EXPECT_EQ(korztest::readFileBytes(target + "VQRSETUP.ini"), std::string("\xa4\xa4\r\n", 4));

    // Owner and group are named root; the format is POSIX ustar.
    archive *a = archive_read_new();
    // The archive is read back with libarchive to check the header fields CreateTar wrote.
    archive_read_support_format_tar(a);
    ASSERT_EQ(archive_read_open_filename(a, (root + "p.tar").c_str(), 10240), ARCHIVE_OK);
    archive_entry *e = nullptr;
    ASSERT_EQ(archive_read_next_header(a, &e), ARCHIVE_OK);
    EXPECT_STREQ(archive_entry_uname(e), "root");
    EXPECT_STREQ(archive_entry_gname(e), "root");
    EXPECT_EQ(archive_format(a), ARCHIVE_FORMAT_TAR_USTAR);
    archive_read_free(a);
}

TEST_F(ArchiveFilesTest, APackThatRunsOutOfRoomLeavesNoPartOfItself)
{
    const std::string user = root + "user/";
    QDir().mkpath(QString::fromStdString(user));
    korztest::writeFileBytes(user + "Group.ini", "[COMMON]\r\n");
    korztest::writeFileBytes(user + "big.ini", std::string(256 * 1024, 'g'));
    korztest::writeFileBytes(target + "p.tar", "the last whole archive");
    std::string error;
    {
        // With the 64 KiB limit in force, the 256 KiB big.ini cannot be written, so CreateTar
        // returns -1 and names that file in error.
        korztest::FileSizeLimit disk(64 * 1024);
        ASSERT_TRUE(disk.ok());
        EXPECT_EQ(ArchiveFiles::CreateTar(target + "p.tar", user, &error), -1);
    }
    EXPECT_NE(error.find("big.ini"), std::string::npos) << error;
    EXPECT_EQ(korztest::readFileBytes(target + "p.tar"), "the last whole archive");
    EXPECT_EQ(tree(target), std::vector<std::string>{"p.tar"}) << "no part file left";

    // With room it replaces the old one.
    EXPECT_EQ(ArchiveFiles::CreateTar(target + "p.tar", user, &error), 2) << error;
    // Once the limit's scope has ended, packing succeeds and the unpacked big.ini has its full
    // size.
    EXPECT_EQ(ArchiveFiles::Untar(target + "p.tar", outside, &error), 2) << error;
    EXPECT_EQ(korztest::readFileBytes(outside + "big.ini").size(), 256u * 1024);
}

TEST_F(ArchiveFilesTest, BaseDataUnpacksThroughGzipAndTar)
{
    // A folder entry plus two regular files; Untar counts only the files, so it returns 2.
    writeTar(root + "korz.tar", {{"errmsg", AE_IFREG, "0202=x\r\n", ""},
                                 {"lists/", AE_IFDIR, "", ""},
                                 {"lists/Fra_List", AE_IFREG, "0 1\r\n", ""}});
    korztest::writeGzip(root + "gzipbasic", "korz", korztest::readFileBytes(root + "korz.tar"));
    std::string error;
    // Gunzip writes one file named after the stored name "korz" and returns 1.
    EXPECT_EQ(ArchiveFiles::Gunzip(root + "gzipbasic", target, &error), 1) << error;
    EXPECT_EQ(ArchiveFiles::Untar(target + "korz", target, &error), 2) << error;
    EXPECT_EQ(korztest::readFileBytes(target + "lists/Fra_List"), "0 1\r\n");

    // Overwritten without asking.
    korztest::writeFileBytes(target + "errmsg", "old");
    // Untar replaces the existing errmsg without asking and still returns 2.
    EXPECT_EQ(ArchiveFiles::Untar(target + "korz", target, &error), 2);
    EXPECT_EQ(korztest::readFileBytes(target + "errmsg"), "0202=x\r\n");
}

TEST_F(ArchiveFilesTest, GzipStoredNameIsReducedToAPlainFileName)
{
    // The stored name is cut to its last part, with "/" and "\\" both taken as separators; when it
    // is empty or "..", the archive's own name without ".gz" is used, and a name without ".gz" is
    // kept whole.
    struct Case {
        const char *stored;
        const char *archiveName;
        const char *expected;
    } cases[] = {
        {"../../outside/evil", "a.gz", "evil"},
        {"/etc/passwd", "b.gz", "passwd"},
        {"dir\\win.txt", "c.gz", "win.txt"},
        {"..", "d.gz", "d"},       // no usable stored name: the archive's own
        {"", "plain.gz", "plain"}, // none stored
        {"", "gzipbasic", "gzipbasic"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // Target is emptied for each case so tree shows only this case's file.
        QDir(QString::fromStdString(target)).removeRecursively();
        QDir().mkpath(QString::fromStdString(target));
        korztest::writeGzip(root + c.archiveName, c.stored, "content");
        EXPECT_EQ(ArchiveFiles::Gunzip(root + c.archiveName, target), 1);
        EXPECT_EQ(tree(target), std::vector<std::string>{c.expected});
    }
    EXPECT_TRUE(tree(outside).empty());
}

TEST_F(ArchiveFilesTest, HostileTarEntriesRefuseTheWholeArchive)
{
    // A good entry before the bad one and another after it show that the whole archive is checked
    // before anything is written, since good.txt must not appear.
    const Member good{"good.txt", AE_IFREG, "ok", ""};
    struct Case {
        const char *what;
        Member bad;
    } cases[] = {
        {"absolute", {"/tmp/abs.txt", AE_IFREG, "x", ""}},
        {"dot-dot", {"../outside/evil.txt", AE_IFREG, "x", ""}},
        {"inner dot-dot", {"a/../../outside/evil.txt", AE_IFREG, "x", ""}},
        {"symlink", {"link", AE_IFLNK, "", "../outside"}},
        {"hard link", {"hard", AE_IFREG, "", "/etc/passwd"}},
        {"device", {"null", AE_IFCHR, "", ""}},
        {"backslash", {"..\\outside\\evil.txt", AE_IFREG, "x", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeTar(root + "bad.tar", {good, c.bad, {"after.txt", AE_IFREG, "y", ""}});
        std::string error;
        EXPECT_EQ(ArchiveFiles::Untar(root + "bad.tar", target, &error), -1);
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(tree(target).empty()) << "written before the refusal";
        EXPECT_TRUE(tree(outside).empty());
    }
}

TEST_F(ArchiveFilesTest, LinksInTheTargetFolderAreNeverFollowed)
{
    // A link where a file goes is replaced by the file; the file it pointed
    // to keeps its content.
    korztest::writeFileBytes(outside + "victim", "precious");
    // Group.ini starts as a symlink to a file outside the target folder.
    ASSERT_EQ(::symlink((outside + "victim").c_str(), (target + "Group.ini").c_str()), 0);
    writeTar(root + "p.tar", {{"Group.ini", AE_IFREG, "new", ""}});
    EXPECT_EQ(ArchiveFiles::Untar(root + "p.tar", target), 1);
    EXPECT_EQ(korztest::readFileBytes(outside + "victim"), "precious");
    struct stat st;
    ASSERT_EQ(::lstat((target + "Group.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));

    // A link where a folder goes refuses the entry.
    ASSERT_EQ(::symlink(outside.c_str(), (target + "sub").c_str()), 0);
    // sub is a symlink to outside, so an entry under it would land outside; it is refused with -1.
    writeTar(root + "q.tar", {{"sub/evil", AE_IFREG, "x", ""}});
    EXPECT_EQ(ArchiveFiles::Untar(root + "q.tar", target), -1);
    EXPECT_EQ(tree(outside), std::vector<std::string>{"victim"});
}

TEST_F(ArchiveFilesTest, DamagedOrMissingArchivesFail)
{
    std::string error;
    // A missing file or non-archive bytes make both calls fail with -1.
    EXPECT_EQ(ArchiveFiles::Untar(root + "none.tar", target, &error), -1);
    EXPECT_EQ(ArchiveFiles::Gunzip(root + "none.gz", target, &error), -1);
    korztest::writeFileBytes(root + "junk", "this is no archive at all, not even close");
    EXPECT_EQ(ArchiveFiles::Gunzip(root + "junk", target, &error), -1);
    EXPECT_EQ(ArchiveFiles::Untar(root + "junk", target, &error), -1);
    // A gzip file cut short leaves no half-written file behind.
    korztest::writeGzip(root + "cut.gz", "korz", std::string(200000, 'x'));
    // The compressed file is cut to half its bytes, so the stream ends early.
    std::string bytes = korztest::readFileBytes(root + "cut.gz");
    korztest::writeFileBytes(root + "cut.gz", bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(ArchiveFiles::Gunzip(root + "cut.gz", target, &error), -1);
    EXPECT_TRUE(tree(target).empty());
}
