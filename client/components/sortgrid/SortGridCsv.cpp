#include "components/sortgrid/SortGridCsv.h"

#include "platform/AppFolders.h"
#include "platform/Big5Text.h"
#include "platform/ClientFileWrites.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

#include <QFile>

namespace korz
{

// Big5 second bytes never fall on ",", '"', CR or LF, so a byte scan is safe.
std::string SortGridCsvField(const std::string &text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string SortGridCsvText(const std::vector<std::vector<std::string>> &rows)
{
    std::string out;
    for (const auto &row : rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += ',';
            out += SortGridCsvField(row[c]);
        }
        out += "\r\n";
    }
    return out;
}

CsvEncoding ConfiguredCsvEncoding()
{
    const IniFile ini(AppFolders::current().programIniPath());
    const std::string v = ini.readString("COMMON", "CsvEncoding", "");
    return QString::fromStdString(v).trimmed().compare(QLatin1String("Big5"),
                                                       Qt::CaseInsensitive) == 0
               ? CsvEncoding::Big5
               : CsvEncoding::Utf8Bom;
}

std::string EncodeCsv(const std::string &big5Text, CsvEncoding encoding)
{
    if (encoding == CsvEncoding::Big5)
        return big5Text;
    return "\xEF\xBB\xBF" + fromBig5(big5Text).toUtf8().toStdString();
}

bool SaveCsvFile(const QString &FileName, const std::string &big5Text)
{
    const std::string text = EncodeCsv(big5Text, ConfiguredCsvEncoding());
    if (ClientFiles::writeAtomically(ClientFiles::Written::CsvExport,
                                     QFile::encodeName(FileName).toStdString(), text))
        return true;
    MessageBox(MsgKind::Error, QStringLiteral("Can't write to file:\r") + FileName, mbOK);
    return false;
}

} // namespace korz
