#pragma once
// The one rule of a decimal field whose typed characters are filtered one by
// one (the inquiry answers' rates and amounts, the option inquiry's strike):
// a character goes in at the caret when the text it makes keeps at most
// `whole` characters before the point and `decimals` after it. A digit typed
// at the end of a whole part that is full starts the decimals: it becomes
// the point. Judged where the caret is, never by the text as a whole: a digit
// typed in front of "1.66" makes 11.66, which fits, and one typed inside a
// full whole part is dropped rather than turned into a point there.
#include <cstddef>
#include <string>

namespace korz
{

// text: what the character goes into (the field's text without the selection
// it replaces); caret: where, in bytes. key: a digit or "."; the character to
// type, or 0 when it is dropped.
char TypedDecimalChar(const std::string &text, std::size_t caret, char key, std::size_t whole,
                      std::size_t decimals);

} // namespace korz
