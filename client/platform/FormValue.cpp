/*
 * Builds, prints and parses values written as text: integers in decimal or "$" hex, quoted strings
 * with "#" character codes, bare names, "[ ]" sets, "( )" lists, "{ }" hex bytes and "< item ...
 * end >" collections. Strings are held as Big5 bytes; formatString writes whole Big5 characters as
 * UTF-8 text in quotes, and Parser::string converts quoted text from UTF-8 back to Big5.
 * ParseFormValue and ParseFormProperties run the recursive Parser over the whole text and report
 * its first error with a byte offset. FormListReader takes the items of a list in order, each of a
 * given kind, and fails from the first mismatch on.
 */
#include "platform/FormValue.h"

#include "platform/Big5Text.h"

#include <cctype>
#include <climits>
#include <cstdio>

namespace korz
{

// Each factory sets the kind and the one field that kind uses; the rest stay as a default
// FormValue has them.
FormValue FormValue::Int(std::int64_t v)
{
    FormValue f;
    f.kind = Kind::Int;
    f.number = v;
    return f;
}

FormValue FormValue::Str(const std::string &big5)
{
    FormValue f;
    f.kind = Kind::String;
    f.text = big5;
    return f;
}

FormValue FormValue::Ident(const std::string &name)
{
    FormValue f;
    f.kind = Kind::Ident;
    f.text = name;
    return f;
}

FormValue FormValue::Set(const std::vector<std::string> &names)
{
    FormValue f;
    f.kind = Kind::Set;
    f.names = names;
    return f;
}

FormValue FormValue::List(const std::vector<FormValue> &items)
{
    FormValue f;
    f.kind = Kind::List;
    f.items = items;
    return f;
}

FormValue FormValue::Binary(const std::string &bytes)
{
    FormValue f;
    f.kind = Kind::Binary;
    f.text = bytes;
    return f;
}

FormValue FormValue::Collection(const std::vector<std::vector<FormProperty>> &entries)
{
    FormValue f;
    f.kind = Kind::Collection;
    f.entries = entries;
    return f;
}

bool FormValue::operator==(const FormValue &o) const
{
    // Every field is compared, not only the one the kind uses.
    return kind == o.kind && number == o.number && text == o.text && names == o.names &&
           items == o.items && entries == o.entries;
}

// ---- writing -----------------------------------------------------------------

namespace
{

void appendCode(std::string &out, unsigned code)
{
    // A code is written as "#" and its decimal number: 9 gives "#9".
    out += "#" + std::to_string(code);
}

std::string formatString(const std::string &bytes)
{
    // Empty text is written as two quotes, since the loops below would write nothing.
    if (bytes.empty())
        return "''";
    std::string out;
    bool quoted = false;
    auto openQuote = [&] {
        if (!quoted)
            out += '\'';
        quoted = true;
    };
    auto closeQuote = [&] {
        if (quoted)
            out += '\'';
        quoted = false;
    };
    const QString text = fromBig5(bytes);
    // If decoding and re-encoding give back the same bytes, they are whole Big5 characters and are
    // written as text; otherwise the byte branch below writes them.
    if (toBig5(text) == bytes) {
        for (QChar ch : text) {
            // Control characters go outside the quotes as codes: "a", tab, "b" gives 'a'#9'b',
            // which the parser joins back into one string.
            if (ch.unicode() < 32 || ch.unicode() == 127) {
                closeQuote();
                appendCode(out, ch.unicode());
            } else {
                openQuote();
                // A quote inside is doubled: it's becomes 'it''s'.
                if (ch == QChar('\''))
                    out += "''";
                else
                    out += QString(ch).toStdString();
            }
        }
    } else {
        // Not whole Big5 characters: every byte outside plain ASCII as a code.
        for (unsigned char b : bytes) {
            // A byte such as 0xA4 is written as #164; the parser turns a code below 256 back into
            // that single byte, so such text reads back unchanged.
            if (b < 32 || b >= 127) {
                closeQuote();
                appendCode(out, b);
            } else {
                openQuote();
                if (b == '\'')
                    out += "''";
                else
                    out += static_cast<char>(b);
            }
        }
    }
    // Closes the last quoted run, if the text ends inside one.
    closeQuote();
    return out;
}

} // namespace

std::string FormatFormValue(const FormValue &value)
{
    switch (value.kind) {
    case FormValue::Kind::Int:
        // Signed decimal, which number() reads back.
        return std::to_string(value.number);
    case FormValue::Kind::Ident:
        return value.text;
    case FormValue::Kind::String:
        return formatString(value.text);
    case FormValue::Kind::Set: {
        std::string out = "[";
        for (size_t i = 0; i < value.names.size(); ++i)
            out += (i ? ", " : "") + value.names[i];
        return out + "]";
    }
    case FormValue::Kind::List: {
        std::string out = "(";
        for (size_t i = 0; i < value.items.size(); ++i)
            out += (i ? " " : "") + FormatFormValue(value.items[i]);
        return out + ")";
    }
    case FormValue::Kind::Binary: {
        std::string out = "{";
        char hex[3];
        for (unsigned char b : value.text) {
            // Two uppercase hex digits per byte, hex holding two digits and the terminator: bytes
            // 0x0A, 0xFF give {0AFF}.
            std::snprintf(hex, sizeof hex, "%02X", b);
            out += hex;
        }
        return out + "}";
    }
    case FormValue::Kind::Collection: {
        std::string out = "<";
        for (const std::vector<FormProperty> &entry : value.entries) {
            // Each entry is an item/end block with one "name = value" line per property; nested
            // values are formatted recursively.
            out += "\n  item";
            for (const FormProperty &p : entry)
                out += "\n    " + p.name + " = " + FormatFormValue(p.value);
            out += "\n  end";
        }
        return out + ">";
    }
    }
    // Reached only for a kind outside the enumeration.
    return std::string();
}

std::string FormatFormProperties(const std::vector<FormProperty> &props)
{
    std::string out;
    // One "name = value" per line, the form ParseFormProperties reads.
    for (const FormProperty &p : props)
        out += p.name + " = " + FormatFormValue(p.value) + "\n";
    return out;
}

// ---- reading --------------------------------------------------------------------

namespace
{

// Walks t_ with pos_, each reader skipping the whitespace it allows; t_ is a reference, so the
// parsed text must outlive the Parser.
class Parser
{
  public:
    explicit Parser(const std::string &t) : t_(t) {}

    bool fail(const std::string &what)
    {
        // Only the first error is kept; a later fail() returns false without replacing it, so the
        // offset points at the first fault found.
        if (error_.empty())
            error_ = what + " at offset " + std::to_string(pos_);
        return false;
    }
    const std::string &error() const { return error_; }
    bool atEnd()
    {
        skipSpace();
        return pos_ >= t_.size();
    }
    void skipSpace()
    {
        while (pos_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[pos_])))
            ++pos_;
    }
    // Past the end this gives '\0', so every character test there fails without reading outside
    // the text.
    char peek() const { return pos_ < t_.size() ? t_[pos_] : '\0'; }

    static bool identStart(char c)
    {
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
    }
    static bool identChar(char c)
    {
        // '.' is allowed inside a name, so a dotted name is read as one name.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
    }

    bool ident(std::string &out)
    {
        skipSpace();
        if (!identStart(peek()))
            return fail("name expected");
        size_t start = pos_;
        while (pos_ < t_.size() && identChar(t_[pos_]))
            ++pos_;
        out = t_.substr(start, pos_ - start);
        return true;
    }

    bool expect(char c)
    {
        skipSpace();
        if (peek() != c)
            return fail(std::string("'") + c + "' expected");
        ++pos_;
        return true;
    }

    // Skips no whitespace; callers do. An optional sign, then an optional '$' for hex, then
    // digits.
    bool number(std::int64_t &out)
    {
        size_t start = pos_;
        bool negative = false;
        if (peek() == '-' || peek() == '+') {
            negative = peek() == '-';
            ++pos_;
        }
        int base = 10;
        if (peek() == '$') {
            base = 16;
            ++pos_;
        }
        unsigned long long v = 0;
        size_t digits = 0;
        while (pos_ < t_.size() && std::isxdigit(static_cast<unsigned char>(t_[pos_]))) {
            char c = t_[pos_];
            int d = std::isdigit(static_cast<unsigned char>(c))
                        ? c - '0'
                        : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
            // A hex letter in decimal ends the number: "12a" reads 12 and leaves "a" unread.
            if (d >= base)
                break;
            v = v * base + d;
            // A value past LLONG_MAX fails, and pos_ goes back so the error offset is the number's
            // start.
            if (v > static_cast<unsigned long long>(LLONG_MAX)) {
                pos_ = start;
                return fail("number out of range");
            }
            ++pos_;
            ++digits;
        }
        if (digits == 0) {
            pos_ = start;
            return fail("number expected");
        }
        // The magnitude is at most LLONG_MAX here, so negating it stays in range.
        out = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
        return true;
    }

    // Joins quoted runs, "#" codes and '+'-continued parts into one Big5 byte string.
    bool string(std::string &out)
    {
        out.clear();
        for (;;) {
            skipSpace();
            if (peek() == '\'') {
                ++pos_;
                std::string run;
                for (;;) {
                    if (pos_ >= t_.size())
                        return fail("unterminated string");
                    char c = t_[pos_++];
                    if (c == '\'') {
                        // A doubled quote stands for one quote and the run goes on.
                        if (peek() == '\'') {
                            run += '\'';
                            ++pos_;
                            continue;
                        }
                        break;
                    }
                    // A quoted run may not cross lines; a long string is split with '+' instead.
                    if (c == '\n' || c == '\r')
                        return fail("line break in string");
                    run += c;
                }
                // The run is taken as UTF-8 and converted to Big5, the reverse of formatString's
                // text branch.
                out += toBig5(QString::fromUtf8(run.data(), static_cast<int>(run.size())));
            } else if (peek() == '#') {
                ++pos_;
                std::int64_t code = 0;
                // A digit must follow '#' directly, so a sign or '$' there fails.
                if (!std::isdigit(static_cast<unsigned char>(peek())) || !number(code))
                    return fail("character code expected");
                if (code < 0 || code > 0x10FFFF)
                    return fail("character code out of range");
                // Below 256 a code is one raw byte, as formatString's byte branch writes; above,
                // it is a character converted to Big5.
                if (code < 256)
                    out += static_cast<char>(code);
                else {
                    const char32_t ch = static_cast<char32_t>(code);
                    out += toBig5(QString::fromUcs4(&ch, 1));
                }
            } else {
                return fail("string expected");
            }
            // Parts touching each other are one string ('a'#9'b'); parts
            // apart are items of a list ('a' 'b').
            if (peek() == '\'' || peek() == '#')
                continue;
            // Remembers the end so that whitespace before anything other than '+' is left for the
            // caller.
            const size_t end = pos_;
            skipSpace();
            if (peek() == '+') { // a long string split over lines
                ++pos_;
                continue;
            }
            pos_ = end;
            return true;
        }
    }

    bool value(FormValue &out, int depth = 0)
    {
        // Bounds the recursion: a value nested more than 64 levels deep fails.
        if (depth > 64)
            return fail("lists nested too deeply");
        skipSpace();
        char c = peek();
        if (c == '(') {
            ++pos_;
            out = FormValue::List();
            for (;;) {
                skipSpace();
                if (peek() == ')') {
                    ++pos_;
                    return true;
                }
                // The end of the text before ')' fails instead of looping forever.
                if (pos_ >= t_.size())
                    return fail("')' expected");
                FormValue item;
                if (!value(item, depth + 1))
                    return false;
                out.items.push_back(std::move(item));
            }
        }
        if (c == '[') {
            ++pos_;
            // "[]" is an empty set; otherwise names separated by commas, closed by ']'.
            out = FormValue::Set({});
            skipSpace();
            if (peek() == ']') {
                ++pos_;
                return true;
            }
            for (;;) {
                std::string name;
                if (!ident(name))
                    return false;
                out.names.push_back(name);
                skipSpace();
                if (peek() == ',') {
                    ++pos_;
                    continue;
                }
                return expect(']');
            }
        }
        // Each entry is the word "item", then "name = value" properties, until the name "end".
        if (c == '<') {
            ++pos_;
            out = FormValue::Collection();
            for (;;) {
                skipSpace();
                if (peek() == '>') {
                    ++pos_;
                    return true;
                }
                std::string word;
                if (!ident(word))
                    return false;
                if (word != "item")
                    return fail("'item' expected");
                std::vector<FormProperty> entry;
                for (;;) {
                    FormProperty prop;
                    if (!ident(prop.name))
                        return false;
                    // Reading "end" as a name closes the entry.
                    if (prop.name == "end")
                        break;
                    if (!expect('=') || !value(prop.value, depth + 1))
                        return false;
                    entry.push_back(std::move(prop));
                }
                out.entries.push_back(std::move(entry));
            }
        }
        // Whitespace between hex digits is skipped, so a long byte value can span lines; an odd
        // count of digits fails.
        if (c == '{') {
            ++pos_;
            std::string hex;
            for (;;) {
                skipSpace();
                if (pos_ >= t_.size())
                    return fail("'}' expected");
                char h = t_[pos_];
                if (h == '}') {
                    ++pos_;
                    break;
                }
                if (!std::isxdigit(static_cast<unsigned char>(h)))
                    return fail("hex digit expected");
                hex += h;
                ++pos_;
            }
            if (hex.size() % 2)
                return fail("odd number of hex digits");
            std::string bytes;
            for (size_t i = 0; i < hex.size(); i += 2)
                bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
            out = FormValue::Binary(bytes);
            return true;
        }
        if (c == '\'' || c == '#') {
            std::string s;
            if (!string(s))
                return false;
            out = FormValue::Str(s);
            return true;
        }
        if (c == '-' || c == '+' || c == '$' || std::isdigit(static_cast<unsigned char>(c))) {
            std::int64_t v = 0;
            if (!number(v))
                return false;
            out = FormValue::Int(v);
            return true;
        }
        if (identStart(c)) {
            std::string name;
            // identStart was checked just above, so this read cannot fail.
            ident(name);
            out = FormValue::Ident(name);
            return true;
        }
        return fail("value expected");
    }

  private:
    const std::string &t_;
    size_t pos_ = 0;
    std::string error_;
};

} // namespace

bool ParseFormValue(const std::string &text, FormValue &value, std::string *error)
{
    Parser p(text);
    FormValue v;
    // The whole text must be one value: anything but whitespace after it fails, with the value's
    // own error kept first.
    if (!p.value(v) || (!p.atEnd() && !p.fail("text after the value"))) {
        if (error)
            *error = p.error();
        return false;
    }
    // value is changed only on success.
    value = std::move(v);
    return true;
}

bool ParseFormProperties(const std::string &text, std::vector<FormProperty> &props,
                         std::string *error)
{
    Parser p(text);
    std::vector<FormProperty> out;
    // Reads "name = value" pairs until only whitespace remains; props is left unchanged on
    // failure.
    while (!p.atEnd()) {
        FormProperty prop;
        if (!p.ident(prop.name) || !p.expect('=') || !p.value(prop.value)) {
            if (error)
                *error = p.error();
            return false;
        }
        out.push_back(std::move(prop));
    }
    props = std::move(out);
    return true;
}

// ---- list reader -------------------------------------------------------------------

bool FormListReader::ReadInt(std::int64_t &v)
{
    // ok_ is sticky: after one failed read every later read fails too, with nothing taken.
    if (!ok_ || AtEnd() || items_[pos_].kind != FormValue::Kind::Int)
        return ok_ = false;
    v = items_[pos_++].number;
    return true;
}

bool FormListReader::ReadInt(int &v)
{
    std::int64_t wide = 0;
    if (!ReadInt(wide))
        return false;
    // Accepts INT_MIN through UINT_MAX: 4294967295 passes through uint32 and gives -1, while
    // 4294967296 fails.
    if (wide < INT_MIN || wide > UINT_MAX)
        return ok_ = false;
    // Colours are stored as unsigned 32-bit values as well as signed ones.
    v = static_cast<int>(static_cast<std::uint32_t>(wide));
    return true;
}

bool FormListReader::ReadString(std::string &v)
{
    // Only a string item is taken; any other kind fails the reader.
    if (!ok_ || AtEnd() || items_[pos_].kind != FormValue::Kind::String)
        return ok_ = false;
    v = items_[pos_++].text;
    return true;
}

} // namespace korz
