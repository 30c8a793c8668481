#pragma once
// For the length of a test: the program's ini lies in a fresh data folder and
// chooses the CSV encoding ("" writes no key: the default).
#include "platform/AppFolders.h"
#include "platform/IniFile.h"

#include <QTemporaryDir>
#include <string>

namespace korztest
{

class CsvEncodingScope
{
  public:
    explicit CsvEncodingScope(const std::string &encoding)
        : previous_(korz::AppFolders::current().dataDir())
    {
        korz::AppFolders::current().setDataDir(dir_.path().toStdString() + "/");
        if (!encoding.empty())
            korz::IniFile(korz::AppFolders::current().programIniPath())
                .writeString("COMMON", "CsvEncoding", encoding);
    }
    ~CsvEncodingScope() { korz::AppFolders::current().setDataDir(previous_); }
    CsvEncodingScope(const CsvEncodingScope &) = delete;
    CsvEncodingScope &operator=(const CsvEncodingScope &) = delete;

  private:
    QTemporaryDir dir_;
    std::string previous_;
};

} // namespace korztest
