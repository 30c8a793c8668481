/*
 * Turns the print list into page texts and draws them through TEkPrinter. The layout is chosen
 * from the third line's length, the first six lines become a heading repeated on each page, and
 * the rest is cut into pages of a fixed line count with a numbered footer. recordPrintList draws
 * what printListPages returns, and PrintPrintList wraps it with the preview and error reporting.
 */
#include "core/main/PrintListPrinter.h"

#include "components/print/TEkPrinter.h"
#include "platform/AppLog.h"
#include "platform/Big5Text.h"
#include "platform/MessageBox.h"

#include <QRect>
#include <exception>

namespace korz
{

std::vector<std::string> *PrintList = nullptr;

namespace
{

constexpr int kHeadingLines = 6;

// Fields in order: orientation, lines per page, left, right and top in inches, and the footer
// indent in spaces.
const PrintListLayout kPortrait{QPageLayout::Portrait, 70, 0.5f, 9.0f, 1.0f, 45};
const PrintListLayout kLandscape{QPageLayout::Landscape, 42, 0.5f, 12.0f, 1.0f, 55};

bool isBlank(const std::string &text, size_t from = 0)
{
    // Bytes at or below space count as blank; the unsigned cast keeps Big5 bytes of 0x80 and above
    // from reading as negative and so as blank.
    for (size_t i = from; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) > ' ')
            return false;
    return true;
}

bool restIsBlank(const std::vector<std::string> &lines, size_t from)
{
    for (size_t i = from; i < lines.size(); ++i)
        if (!isBlank(lines[i]))
            return false;
    return true;
}

} // namespace

PrintListLayout printListLayout(const std::vector<std::string> &printList)
{
    // Example: a third line of 91 bytes gives landscape with 42 lines a page; a list of two lines
    // is always portrait.
    return printList.size() > 2 && printList[2].size() > 90 ? kLandscape : kPortrait;
}

std::vector<std::string> printListPages(const std::vector<std::string> &printList)
{
    std::vector<std::string> pages;
    const PrintListLayout layout = printListLayout(printList);
    const size_t perPage = size_t(layout.linesPerPage);
    const size_t count = printList.size();
    if (count <= size_t(kHeadingLines))
        return pages;
    const size_t n = (count - kHeadingLines + perPage - 1) / perPage;

    std::string heading;
    for (size_t i = 0; i < size_t(kHeadingLines); ++i)
        heading += (i < count ? printList[i] : std::string()) + '\r';

    for (size_t p = 1; p <= n; ++p) {
        const size_t start = kHeadingLines + (p - 1) * perPage;
        std::string body;
        for (size_t i = start; i < start + perPage; ++i) {
            if (i < count)
                body += printList[i] + '\r';
            else if (layout.orientation == QPageLayout::Portrait)
                body += '\r'; // every portrait page has its full number of lines
            else
                break;
        }
        // A blank page ends the report only when nothing follows it; a blank
        // stretch inside the list must not lose the pages after it.
        if (isBlank(body) && restIsBlank(printList, start + perPage))
            break;
        pages.push_back(heading + '\r' + body + "\r\r" +
                        std::string(size_t(layout.footerIndent), ' ') + big5("【第") +
                        std::to_string(p) + big5("頁】"));
    }
    return pages;
}

int recordPrintList(const std::vector<std::string> &printList, TEkPrinter &printer)
{
    const PrintListLayout layout = printListLayout(printList);
    printer.setOrientation(layout.orientation);
    printer.BeginDoc();
    // The bottom is the top: drawing is not clipped and flows down from it.
    const int left = printer.InchesToPixelsX(layout.left);
    const QRect box(left, printer.InchesToPixelsY(layout.top),
                    printer.InchesToPixelsX(layout.right) - left, 0);
    const std::vector<std::string> pages = printListPages(printList);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            printer.NewPage();
        printer.DrawText(box, fromBig5(pages[i]));
    }
    return int(pages.size());
}

void PrintPrintList(const std::vector<std::string> &printList, QWidget *parent)
{
    if (printList.empty())
        return;
    // Runs in a command handler: nothing may escape into the event loop.
    try {
        TEkPrinter printer;
        recordPrintList(printList, printer);
        printer.Preview(parent);
    } catch (const std::exception &e) {
        // Logged at level 1 and shown in a box; no preview is shown then.
        appLog(std::string("PrintPrintList: ") + e.what(), 1);
        MessageBox(MsgKind::Error, QString::fromUtf8(e.what()), mbOK);
    }
}

} // namespace korz
