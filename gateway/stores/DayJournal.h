// The text of korzgw's day store file (DayStore keeps the day; this writes
// and reads its file). A journal: a head line, then one line per change,
// each a checksum that covers the line before's checksum and its own text,
// a pass mark ("+" more of the pass follows, "." the pass ends here) and the
// change's fields: "day", the day and the pass of the day the journal's
// first pass stands for first, then "put" (section, key, the entry's lines)
// or "del" (section, key). A pass a stop cut short is left
// out, the first one too (the text then holds no pass); any other line that
// does not follow the one before (changed, missing, repeated, out of order)
// makes the text unreadable. The forms the file had before are read too: the
// journal whose lines' checksums cover only themselves, and the whole day
// closed by an end line.
#ifndef KORZGW_DAYJOURNAL_H
#define KORZGW_DAYJOURNAL_H

#include <map>
#include <string>
#include <vector>

namespace korzgw
{

class DayJournal
{
  public:
    // The last pass of a day korzgw counts to: the widest number the day
    // line holds (a pass named past it is read as this one).
    static const long long kLastPass = 999999999999999999LL;

    enum class Form {
        Chained,   // the journal of now
        Unchained, // a journal whose lines' checksums cover only themselves
        Former     // the whole day rewritten at each change
    };

    struct Read {
        Form form = Form::Chained;
        std::string day;
        // The changes of the whole passes in their order: "put", section,
        // key, lines; or "del", section, key. (The former form puts each
        // section whole under the key "".)
        std::vector<std::vector<std::string>> changes;
        // The lines of a last pass that a stop cut short, left out (a torn
        // line counts); 0: none.
        size_t cutLines = 0;
        // The whole passes. None: a stop cut the first short (or the head
        // line), and day is the one its first line names where that line
        // is whole, else empty.
        size_t passes = 0;
        // The pass of the day the first whole pass stands for (the journal
        // is begun anew with the day as it stands), counted through the
        // day's passes; 0 in the forms before; kLastPass for any past it.
        long long firstPass = 0;
        // Where the last pass that a stop cut short begins in the text (its
        // size: none).
        size_t cutAt = 0;
    };

    // The head line of the journal (with its line break), and the checksum
    // its first change follows.
    static std::string head();
    static std::string chainStart();
    // A line of the journal after the line whose checksum is chain, which
    // becomes this line's.
    static std::string line(char mark, const std::vector<std::string> &values, std::string &chain);

    // False with the reason ("line N ...", "(torn)", "(garbled)") when the
    // text is no day store it can read.
    static bool parse(const std::string &text, Read &read, std::string &error);

    // What a section's changes hold: the keys of its entries (put or gone)
    // and the entries' lines.
    struct Found {
        std::vector<std::string> keys;
        std::vector<std::string> lines;
    };
    // Every key and line of every section the text holds, wherever it lies
    // and whether or not its checksum holds (what can be found of a text
    // that cannot be read), by section.
    static std::map<std::string, Found> salvage(const std::string &text);
};

} // namespace korzgw

#endif
