#pragma once
// Small byte-text readers shared by the core objects. Every position counts
// bytes from 1, and nothing here ever reads past the end of its text.
#include <string>
#include <vector>

namespace korz
{

// Bytes Pos..Pos+Len-1 (from 1) of S, cut at its end; empty when out of range.
std::string midText(const std::string &s, int pos, int len);
// Bytes from Pos (from 1) to the end.
std::string tailText(const std::string &s, int pos);
// Without leading and trailing blanks and control bytes.
std::string trimText(const std::string &s);
bool isBlankText(const std::string &s);

// A whole number: leading blanks, an optional sign, digits and nothing else.
bool parseIntText(const std::string &s, long long &out);
// The number in S after trimming, Def when it is none or does not fit 32 bits.
int intOrDefault(const std::string &s, int def);
// A decimal number after trimming: sign, digits, one point, optional exponent.
bool parseDecimalText(const std::string &s, double &out);

// Files are found in any letter case of their names.
// The lines of a text file (CR LF, LF or CR ends a line; no empty line is made
// for a final line end). False when the file cannot be read.
bool readTextLines(const std::string &path, std::vector<std::string> &lines);
bool fileExists(const std::string &path);

} // namespace korz
