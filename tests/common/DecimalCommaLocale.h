#pragma once
// Runs a test under de_DE.UTF-8, a locale that writes "101,5" and reads
// "101.5" as 101: the C library's numbers follow it (the system's locale, or,
// where the system has none, its number part built with localedef into a
// folder of the test's own), and so does Qt's default locale. Everything goes
// back when the object ends.
#include <QLocale>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace korztest
{

class DecimalCommaLocale
{
  public:
    static constexpr const char *kName = "de_DE.UTF-8";

    DecimalCommaLocale()
    {
        const char *numeric = std::setlocale(LC_NUMERIC, nullptr);
        oldNumeric_ = numeric ? numeric : "C";
        const char *all = std::setlocale(LC_ALL, nullptr);
        oldAll_ = all ? all : "C";
        const char *locpath = std::getenv("LOCPATH");
        hadLocpath_ = locpath != nullptr;
        oldLocpath_ = locpath ? locpath : "";
        oldQt_ = QLocale();
        ok_ = std::setlocale(LC_ALL, kName) != nullptr || buildNumericPart();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~DecimalCommaLocale()
    {
        QLocale::setDefault(oldQt_);
        if (hadLocpath_)
            ::setenv("LOCPATH", oldLocpath_.c_str(), 1);
        else
            ::unsetenv("LOCPATH");
        std::setlocale(LC_ALL, oldAll_.c_str());
        std::setlocale(LC_NUMERIC, oldNumeric_.c_str());
    }
    DecimalCommaLocale(const DecimalCommaLocale &) = delete;
    DecimalCommaLocale &operator=(const DecimalCommaLocale &) = delete;

    // False when neither the system nor localedef could provide it to the C
    // library (Qt's default locale is German all the same).
    bool ok() const { return ok_; }
    // The C library's own text for 101.5 and its reading of "101.5000".
    static std::string printed()
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", 101.5);
        return buf;
    }
    static double read() { return std::strtod("101.5000", nullptr); }

  private:
    // Only the numbers' category, from sources written here, with a character
    // map of the plain ASCII bytes under the name UTF-8 (the name must match
    // the locale's): needs nothing but localedef, no locale package.
    bool buildNumericPart()
    {
        if (!dir_.isValid())
            return false;
        const std::string d = dir_.path().toStdString();
        std::ofstream(d + "/numeric.src") << "LC_NUMERIC\n"
                                             "decimal_point \"<U002C>\"\n"
                                             "thousands_sep \"<U002E>\"\n"
                                             "grouping 3;3\n"
                                             "END LC_NUMERIC\n";
        {
            std::ofstream map(d + "/ascii.map");
            map << "<code_set_name> UTF-8\n<comment_char> %\n<escape_char> /\n"
                   "<mb_cur_min> 1\n<mb_cur_max> 1\nCHARMAP\n";
            char line[32];
            for (int c = 0; c < 0x80; ++c) {
                std::snprintf(line, sizeof line, "<U%04X> /x%02x\n", c, c);
                map << line;
            }
            map << "END CHARMAP\n";
        }
        const std::string cmd = "localedef -c -i '" + d + "/numeric.src' -f '" + d +
                                "/ascii.map' '" + d + "/" + kName + "' >/dev/null 2>&1";
        (void)std::system(cmd.c_str()); // -c: warns of the missing categories
        ::setenv("LOCPATH", d.c_str(), 1);
        return std::setlocale(LC_NUMERIC, kName) != nullptr;
    }

    QTemporaryDir dir_;
    std::string oldNumeric_, oldAll_, oldLocpath_;
    bool hadLocpath_ = false;
    QLocale oldQt_;
    bool ok_ = false;
};

} // namespace korztest
