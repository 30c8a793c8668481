#pragma once
// Shared pieces of the library's tests: a temporary folder, a fixed time
// zone and the manual clock.
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ut/uclock.h"

namespace uttest
{

class TempDir
{
  public:
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "korzut-XXXXXX").string();
        path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Local time UTC+8 without daylight saving, whatever the machine says.
inline void useTaipeiTime()
{
    setenv("TZ", "CST-8", 1);
    tzset();
}

// Milliseconds of a local (UTC+8) wall time.
inline int64_t taipeiMs(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    struct tm tm = {};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return ((int64_t)timegm(&tm) - 8 * 3600) * 1000 + ms;
}

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts the library on the manual clock for one test and back afterwards.
struct ManualClock {
    explicit ManualClock(int64_t ms) { uClockSetManual(ms); }
    ~ManualClock() { uClockSetSystem(); }
};

} // namespace uttest
