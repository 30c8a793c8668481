#pragma once
// The client keeps every text of records, files, ini files and logs as Big5
// bytes; only widgets see Unicode. These helpers are the one crossing point.
#include <QByteArray>
#include <QString>
#include <string>

namespace korz {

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

} // namespace korz
