#pragma once
// The client keeps every text of records, files, ini files and logs as Big5
// bytes; only widgets see Unicode. These helpers are the one crossing point.
#include <QByteArray>
#include <QString>
#include <string>

namespace korz
{

// Big5 (CP950) bytes -> Unicode. A byte sequence that is not Big5 does not
// lose the rest of the text: each bad byte becomes U+FFFD and decoding goes on.
QString fromBig5(const std::string &bytes);
QString fromBig5(const QByteArray &bytes);
QString fromBig5(const char *bytes, size_t len);

// Unicode -> Big5 (CP950). A character Big5 cannot hold becomes "?".
std::string toBig5(const QString &text);
QByteArray toBig5Bytes(const QString &text);

// A UTF-8 literal of the source (Chinese texts that go into records, files or
// logs) as Big5 bytes.
std::string big5(const char *utf8);

// Length in bytes of the Big5 form of a text (widths in records count bytes).
int big5Length(const QString &text);

// Byte-string helpers that respect double-byte characters: the second byte of
// a Big5 character may be an ASCII letter, "[", "]" or a backslash, and must then be
// neither case-folded nor taken for a separator.
bool isBig5LeadByte(unsigned char c);
// Upper-cases the ASCII letters that are single-byte characters.
std::string big5UpperAscii(const std::string &text);
// Equality without regard to the letter case of single-byte ASCII letters.
bool big5EqualsNoCase(const std::string &a, const std::string &b);
// Position of the last single-byte character of `text` that is one of
// `chars`; std::string::npos when there is none.
size_t big5FindLastOf(const std::string &text, const char *chars);

} // namespace korz
