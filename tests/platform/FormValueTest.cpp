/*
 * Round-trips FormValue through its text form. Each kind of value must format to an exact string
 * and parse back equal, text from other writers must be accepted, and bad values and property
 * lists must be refused with an error that names an offset.
 */
#include "platform/FormValue.h"
#include "platform/Big5Text.h"

#include <gtest/gtest.h>

using namespace korz;

namespace
{

TEST(FormValueText, FormatsAndParsesEveryKind)
{
    // Two whole Big5 bytes plus a lead byte with no trail byte, so the string does not end on a
    // character boundary.
    const std::string half = big5("中") + big5("文").substr(0, 1);
    const std::vector<std::pair<FormValue, std::string>> cases = {
        {FormValue::Int(-16777201), "-16777201"},
        {FormValue::Ident("clBtnFace"), "clBtnFace"},
        {FormValue::Set({"goFixedVertLine", "goEditing"}), "[goFixedVertLine, goEditing]"},
        {FormValue::Set({}), "[]"},
        {FormValue::Binary(std::string("\x02\x00\xff", 3)), "{0200FF}"},
        {FormValue::Str(""), "''"},
        {FormValue::Str("it's"), "'it''s'"},
        {FormValue::Str(big5("報價") + "\r\n"), "'報價'#13#10"},
        // Not whole Big5 characters: the bytes themselves.
        {FormValue::Str(half), "#164#164#164"},
        {FormValue::List(
             {FormValue::Int(1), FormValue::Str("a"), FormValue::List({FormValue::Int(2)})}),
         "(1 'a' (2))"},
        // Strings apart are items, not one string.
        {FormValue::List({FormValue::Str("3M"), FormValue::Str("6M"), FormValue::Str("a\tb")}),
         "('3M' '6M' 'a'#9'b')"},
        {FormValue::Collection(), "<>"},
        {FormValue::Collection({{{"Title.Caption", FormValue::Str("Rate")},
                                 {"PickList.Strings", FormValue::List({FormValue::Str("a")})}},
                                {}}),
         "<\n  item\n    Title.Caption = 'Rate'\n    PickList.Strings = ('a')\n  end\n"
         "  item\n  end>"},
    };
    // Parsing each formatted string must give back an equal value, so format and parse stay
    // inverse for every case listed.
    for (const auto &c : cases) {
        EXPECT_EQ(FormatFormValue(c.first), c.second);
        FormValue back;
        std::string error;
        ASSERT_TRUE(ParseFormValue(c.second, back, &error)) << c.second << ": " << error;
        EXPECT_TRUE(back == c.first) << c.second;
    }
    // What other writers produce: split strings, Unicode codes, hex numbers.
    FormValue v;
    // Quoted parts joined by '+' and '#' codes form one string; the expected text shows the codes
    // are read as Unicode and stored as Big5 bytes.
    ASSERT_TRUE(ParseFormValue("'ab' +\n  'c'#20013#65", v));
    EXPECT_EQ(v.text, "abc" + big5("中") + "A");
    ASSERT_TRUE(ParseFormValue("$FF", v));
    EXPECT_EQ(v.number, 255);
}

TEST(FormValueText, PropertiesAndErrors)
{
    std::vector<FormProperty> props;
    // A list may span lines and blank lines may follow, but formatting writes it back on one line
    // with no blank lines.
    ASSERT_TRUE(ParseFormProperties("ColCount = 3\nPropCol = (\n  2 1 1\n  0)\n\n", props));
    ASSERT_EQ(props.size(), 2u);
    EXPECT_EQ(props[1].name, "PropCol");
    EXPECT_EQ(props[1].value.items.size(), 4u);
    EXPECT_EQ(FormatFormProperties(props), "ColCount = 3\nPropCol = (2 1 1 0)\n");

    // Each input is cut off, unbalanced, out of range or followed by extra text; every refusal
    // must give an error that mentions an offset.
    for (const char *bad :
         {"'open", "(1 2", "{123}", "[a,", "#", "99999999999999999999", "1 2", "'a\nb'", "#1114112",
          "<item", "<x end>", "<item A 1 end>", "<item A = 1>"}) {
        FormValue v;
        std::string error;
        EXPECT_FALSE(ParseFormValue(bad, v, &error)) << bad;
        EXPECT_NE(error.find("offset"), std::string::npos) << bad;
    }
    std::string error;
    EXPECT_FALSE(ParseFormProperties("A = 1\nB 2\n", props, &error));
    // A failed parse leaves the vector as the last successful parse filled it.
    EXPECT_EQ(props.size(), 2u); // unchanged
}

} // namespace
