/*
 * Before QuickFIX's file store opens a session, refusal() checks each session file that
 * storeNames() names. A file that is not plain, cannot be read, or whose first word is no creation
 * time QuickFIX reads yields a message with the path and the way out, and create() throws it as
 * SessionFilesRefused. Errors from the file store itself are rethrown the same way, with the
 * session and the folder added.
 */
#include "transport/SessionFileStores.h"

#include "stores/GatewayIo.h"

#include <cctype>

namespace korzgw
{

namespace
{

// The word QuickFIX takes as a session's creation time:
// YYYYMMDD-HH:MM:SS with at most milliseconds, within the bounds its reader
// keeps and the 21 characters it reads the word into.
bool creationTime(const std::string &word)
{
    static const char form[] = "DDDDDDDD-DD:DD:DD";
    const size_t whole = sizeof form - 1;
    // The word has 17 characters, or 19 to 21 with a dot at index 17 and one to three digits after
    // it; a dot with nothing after it is refused.
    if (word.size() < whole || word.size() > whole + 4 ||
        (word.size() > whole && (word[whole] != '.' || word.size() == whole + 1)))
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        const char expected = i < whole ? form[i] : i == whole ? '.' : 'D';
        if (expected == 'D' ? !std::isdigit(static_cast<unsigned char>(word[i]))
                            : word[i] != expected)
            return false;
    }
    const auto at = [&word](size_t from, size_t width) {
        // stoi cannot throw here: every character it reads was checked as a digit.
        return std::stoi(word.substr(from, width));
    };
    // Fixed offsets: month at 4, day at 6, hour at 9, minute at 12, second at 15; a second of 60
    // passes.
    const int month = at(4, 2), day = at(6, 2);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && at(9, 2) <= 23 &&
           at(12, 2) <= 59 && at(15, 2) <= 60;
}

} // namespace

SessionFileStores::SessionFileStores(const std::string &folder) : folder_(folder), files_(folder) {}

std::string SessionFileStores::refusal(const std::string &folder, const FIX::SessionID &id)
{
    // Example: BeginString B, sender S and target T give "B-S-T", the text put in place of SESSION
    // in each store name.
    const std::string session = id.getBeginString().getString() + "-" +
                                id.getSenderCompID().getString() + "-" +
                                id.getTargetCompID().getString();
    const std::string all = folder + "/" + session + ".*";
    const std::string again = " and start korzgw again; or remove the session's files (" + all +
                              ") to start its sequence numbers again, as `reset " +
                              id.getTargetCompID().getString() + "` does";
    for (const StoreName &name : storeNames()) {
        if (name.use != StoreUse::Session)
            continue;
        std::string path = name.name;
        // 7 is the length of "SESSION".
        path = folder + "/" + path.replace(path.find("SESSION"), 7, session);
        std::string why, bytes;
        // Only bound names are read into bytes; the others are only checked, so their bytes stay
        // empty and pass the word test below.
        const StoreRead got =
            name.bound ? readStoreFile(path, bytes, why) : checkStoreFile(path, why);
        // A missing file is no refusal: the file store creates it.
        if (got == StoreRead::Missing)
            continue;
        if (got == StoreRead::NotPlain)
            return "the FIX session file " + path + ": " + why +
                   "; QuickFIX reads and writes a plain file of that name only, never through a "
                   "link or a second name; nothing was changed. Remove it (rm removes a link or "
                   "a second name, not what it names)" +
                   again;
        if (got != StoreRead::Read)
            return "the FIX session file " + path + ": " + why +
                   "; nothing was changed. QuickFIX must read and write it: mend what the "
                   "system says (its owner, its mode, the disk)" +
                   again;
        // The .session: QuickFIX reads its first word.
        const size_t begin = bytes.find_first_not_of(" \t\r\n\v\f");
        // The word ends at the next whitespace; when there is none, find gives npos and substr
        // takes the rest of the file.
        const std::string word =
            begin == std::string::npos
                ? std::string()
                : bytes.substr(begin, bytes.find_first_of(" \t\r\n\v\f", begin) - begin);
        // An empty or all-blank file passes.
        if (!word.empty() && !creationTime(word))
            return "the FIX session file " + path +
                   " holds no time QuickFIX can read (cut short, or another text): the day of "
                   "the session's sequence numbers is not known; nothing was changed. Empty it "
                   "to keep them for today (: > " +
                   path + ")" + again;
    }
    return std::string();
}

FIX::MessageStore *SessionFileStores::create(const FIX::SessionID &id)
{
    // The check runs before files_ opens anything, so a refusal leaves the folder as it was.
    const std::string refused = refusal(folder_, id);
    if (!refused.empty())
        throw SessionFilesRefused(refused);
    try {
        return files_.create(id);
    } catch (const std::exception &e) {
        throw SessionFilesRefused("the FIX session store of " + id.toString() + " in " + folder_ +
                                  ": " + e.what());
    }
}

void SessionFileStores::destroy(FIX::MessageStore *store)
{
    files_.destroy(store);
}

} // namespace korzgw
