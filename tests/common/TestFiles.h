#pragma once
// Whole files as bytes, for tests that check what was written byte for byte.
#include <fstream>
#include <sstream>
#include <string>

namespace korztest
{

inline std::string readFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeFileBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace korztest
