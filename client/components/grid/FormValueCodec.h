#pragma once
// Single values of a stored window description as the grids write and read
// them: Booleans, integers, colours (by name where they have one),
// enumerations and sets by their names, and a font's values under a prefix
// ("Font.", "Title.Font.").
#include "components/grid/Colors.h"
#include "components/grid/TMyFont.h"
#include "platform/FormValue.h"

#include <string>
#include <vector>

namespace korz::FormValueCodec
{

inline constexpr const char *kAlignNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};

FormValue BoolValue(bool v);
FormValue ColorValue(TColor c);
bool ReadBool(const FormValue &v, bool &out);
// Also unsigned 32-bit values (colours are stored both ways).
bool ReadInt(const FormValue &v, int &out);
bool ReadColor(const FormValue &v, TColor &out);

template <size_t N> int IndexOf(const char *const (&names)[N], const std::string &name)
{
    for (size_t i = 0; i < N; ++i)
        if (name == names[i])
            return static_cast<int>(i);
    return -1;
}

template <size_t N> FormValue EnumValue(const char *const (&names)[N], int v)
{
    return v >= 0 && v < static_cast<int>(N) ? FormValue::Ident(names[v]) : FormValue::Int(v);
}

template <size_t N> bool ReadEnum(const FormValue &v, const char *const (&names)[N], int &out)
{
    if (v.kind != FormValue::Kind::Ident)
        return false;
    out = IndexOf(names, v.text);
    return out >= 0;
}

template <size_t N> FormValue SetValue(unsigned bits, const char *const (&names)[N])
{
    std::vector<std::string> on;
    for (size_t i = 0; i < N; ++i)
        if (bits & (1u << i))
            on.push_back(names[i]);
    return FormValue::Set(on);
}

template <size_t N> bool ReadSet(const FormValue &v, const char *const (&names)[N], unsigned &out)
{
    if (v.kind != FormValue::Kind::Set)
        return false;
    unsigned bits = 0;
    for (const std::string &n : v.names) {
        int i = IndexOf(names, n);
        if (i < 0)
            return false;
        bits |= 1u << i;
    }
    out = bits;
    return true;
}

// The values of the font that differ from the default, each key prefixed.
void WriteFont(const std::string &prefix, const TMyFont &font, const TMyFont &def,
               std::vector<FormProperty> &out);
enum class FontRead { NotFont, Read, Malformed };
// key is the part after the prefix ("Color", "Height", ...).
FontRead ReadFont(TMyFont &font, const std::string &key, const FormValue &v);

} // namespace korz::FormValueCodec
