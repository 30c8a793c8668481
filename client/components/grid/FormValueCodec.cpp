/*
 * Converts single stored form values to and from typed values. Each reader checks the value's kind
 * and range and reports failure by returning false or Malformed. ReadFont dispatches on the key
 * that follows the prefix, and WriteFont emits only the font values that differ from the default.
 */
#include "components/grid/FormValueCodec.h"

#include <cstdint>

namespace korz::FormValueCodec
{

namespace
{
// The position of each name is its bit in a style set: fsBold is bit 0 and fsStrikeOut is bit 3,
// for both SetValue and ReadSet.
const char *const kFontStyles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
// A pitch value is its index into this array; EnumValue writes values outside 0..2 as a bare
// number.
const char *const kPitchNames[] = {"fpDefault", "fpVariable", "fpFixed"};
} // namespace

FormValue BoolValue(bool v)
{
    return FormValue::Ident(v ? "True" : "False");
}

FormValue ColorValue(TColor c)
{
    auto ident = ColorToIdent(c);
    // A colour with a name is stored under that name, e.g. clBtnFace, and any other colour, such
    // as 0x123456, as an integer.
    return ident ? FormValue::Ident(*ident) : FormValue::Int(c);
}

bool ReadBool(const FormValue &v, bool &out)
{
    // Only the exact spellings "True" and "False" are accepted; any other identifier or kind
    // fails.
    if (v.kind != FormValue::Kind::Ident || (v.text != "True" && v.text != "False"))
        return false;
    out = v.text == "True";
    return true;
}

bool ReadInt(const FormValue &v, int &out)
{
    // The range from INT32_MIN to UINT32_MAX lets colours stored unsigned read back: 4278190095
    // (0xFF00000F) becomes -16777201, which equals clBtnFace.
    if (v.kind != FormValue::Kind::Int || v.number < INT32_MIN || v.number > UINT32_MAX)
        return false;
    out = static_cast<int>(static_cast<std::uint32_t>(v.number));
    return true;
}

bool ReadColor(const FormValue &v, TColor &out)
{
    if (v.kind == FormValue::Kind::Ident) {
        auto c = IdentToColor(v.text);
        if (!c)
            return false;
        out = *c;
        return true;
    }
    // Numeric colours take the integer path, so both their signed and unsigned spellings are
    // accepted.
    return ReadInt(v, out);
}

void WriteFont(const std::string &prefix, const TMyFont &f, const TMyFont &df,
               std::vector<FormProperty> &out)
{
    if (f.Color() != df.Color())
        out.push_back({prefix + "Color", ColorValue(f.Color())});
    if (f.Height() != df.Height())
        out.push_back({prefix + "Height", FormValue::Int(f.Height())});
    if (f.Name() != df.Name())
        out.push_back({prefix + "Name", FormValue::Str(f.Name())});
    if (f.Pitch() != df.Pitch())
        out.push_back({prefix + "Pitch", EnumValue(kPitchNames, f.Pitch())});
    if (f.Style() != df.Style())
        out.push_back({prefix + "Style", SetValue(f.Style(), kFontStyles)});
}

FontRead ReadFont(TMyFont &font, const std::string &key, const FormValue &v)
{
    int n = 0;
    unsigned bits = 0;
    TColor c = 0;
    if (key == "Color") {
        if (!ReadColor(v, c))
            return FontRead::Malformed;
        font.SetColor(c);
    } else if (key == "Height") {
        if (!ReadInt(v, n))
            return FontRead::Malformed;
        font.SetHeight(n);
    } else if (key == "Name") {
        if (v.kind != FormValue::Kind::String)
            return FontRead::Malformed;
        font.SetName(v.text);
    } else if (key == "Pitch") {
        if (!ReadEnum(v, kPitchNames, n))
            return FontRead::Malformed;
        font.SetPitch(n);
    } else if (key == "Style") {
        if (!ReadSet(v, kFontStyles, bits))
            return FontRead::Malformed;
        font.SetStyle(static_cast<int>(bits));
    } else if (key == "Charset") {
        // Texts are Big5 throughout; the character set has nothing to choose.
    } else {
        // NotFont tells the caller that the key belongs to something else, unlike Malformed, which
        // means a font key carrying a bad value.
        return FontRead::NotFont;
    }
    return FontRead::Read;
}

} // namespace korz::FormValueCodec
