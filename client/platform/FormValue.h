#pragma once
// Values of a stored window description, as the class library's component
// stream holds them: integers, strings, identifiers, sets, lists and binary
// data; and their text notation, e.g.
//     PropCol = (2 1 1 4 12320767 0 0)
//     Cells = (1 0 '標題' 2 0 'a'#9'b')
//     AlignCell = {0200030002}
//     Columns = <
//       item
//         Title.Caption = 'Rate'
//       end>
// Strings are Big5 bytes inside; the text notation is UTF-8, with #nnn for a
// single byte (nnn < 256) or a Unicode character (nnn >= 256).
#include <cstdint>
#include <string>
#include <vector>

namespace korz
{

struct FormProperty;

struct FormValue {
    enum class Kind { Int, String, Ident, Set, List, Binary, Collection };
    Kind kind = Kind::Int;
    std::int64_t number = 0;
    std::string text;               // String (Big5 bytes), Ident, Binary (bytes)
    std::vector<std::string> names; // Set
    std::vector<FormValue> items;   // List
    // Collection: the properties of each item.
    std::vector<std::vector<FormProperty>> entries;

    static FormValue Int(std::int64_t v);
    static FormValue Str(const std::string &big5);
    static FormValue Ident(const std::string &name);
    static FormValue Set(const std::vector<std::string> &names);
    static FormValue List(const std::vector<FormValue> &items = {});
    static FormValue Binary(const std::string &bytes);
    static FormValue Collection(const std::vector<std::vector<FormProperty>> &entries = {});
    bool operator==(const FormValue &o) const;
    bool operator!=(const FormValue &o) const { return !(*this == o); }
};

struct FormProperty {
    std::string name;
    FormValue value;
    bool operator==(const FormProperty &o) const { return name == o.name && value == o.value; }
};

std::string FormatFormValue(const FormValue &value);
// False with a message naming the position when the text is not a value.
bool ParseFormValue(const std::string &text, FormValue &value, std::string *error = nullptr);
// "Name = value" entries, one per line (a list may run over several lines).
std::string FormatFormProperties(const std::vector<FormProperty> &props);
bool ParseFormProperties(const std::string &text, std::vector<FormProperty> &props,
                         std::string *error = nullptr);

// Reads the items of a list one by one, checking kinds; after a failed read
// ok() stays false.
class FormListReader
{
  public:
    explicit FormListReader(const std::vector<FormValue> &items) : items_(items) {}
    bool AtEnd() const { return pos_ >= items_.size(); }
    bool ReadInt(std::int64_t &v);
    bool ReadInt(int &v);
    bool ReadString(std::string &v);
    bool ok() const { return ok_; }
    size_t Position() const { return pos_; }

  private:
    const std::vector<FormValue> &items_;
    size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace korz
