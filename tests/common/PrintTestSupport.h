#pragma once
// Recorders on a PDF printer for A4 (what the client uses where no printer is
// installed), with the file-name question answered by the test.
#include "components/print/TEkPrinter.h"

#include <QPrinter>
#include <QProcess>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace korztest
{

inline std::unique_ptr<QPrinter> pdfPrinter(int resolution = 1200)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setResolution(resolution);
    return printer;
}

inline std::unique_ptr<korz::TEkPrinter> pdfRecorder(int resolution = 1200)
{
    return std::make_unique<korz::TEkPrinter>(pdfPrinter(resolution));
}

// Output of a poppler tool (pdftotext, pdfinfo) run on a file.
inline QString poppler(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPageCount(const QString &file)
{
    const QString info = poppler(QStringLiteral("pdfinfo"), {file});
    for (const QString &line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The text of one page (1-based) of a PDF.
inline QString pdfPageText(const QString &file, int page)
{
    return poppler(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                    QStringLiteral("-l"), QString::number(page), file, QStringLiteral("-")});
}

} // namespace korztest
