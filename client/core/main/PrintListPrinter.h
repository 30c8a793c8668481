#pragma once
// Printing the print list: the lines a window leaves in PrintList (Big5, the
// first six the heading) are laid out in pages with the heading on each page
// and a numbered footer, recorded with TEkPrinter and shown in the preview.
#include <QPageLayout>
#include <string>
#include <vector>

class QWidget;

namespace korz
{

class TEkPrinter;

// The shared print list: the lines (Big5) a window leaves for the main window
// to print before it sends cmPrint. The main window creates it at start-up and
// frees it when it closes; it only reads it.
extern std::vector<std::string> *PrintList;

struct PrintListLayout {
    QPageLayout::Orientation orientation;
    int linesPerPage;
    // The text box, in inches from the physical page's left and top edge.
    float left;
    float right;
    float top;
    int footerIndent;
};

// Landscape when the third line is longer than 90 bytes, else portrait.
PrintListLayout printListLayout(const std::vector<std::string> &printList);

// The text of every page to draw (Big5, lines ended by CR): heading, blank
// line, body, two blank lines, footer "【第n頁】".
std::vector<std::string> printListPages(const std::vector<std::string> &printList);

// Sets the orientation, starts the recorder's job and draws the pages into it.
// Result: the number of pages drawn (the job's first page exists even when 0).
int recordPrintList(const std::vector<std::string> &printList, TEkPrinter &printer);

// The main window's cmPrint: lays the list out and shows the preview, from
// which the user prints. An empty list does nothing.
void PrintPrintList(const std::vector<std::string> &printList, QWidget *parent = nullptr);

} // namespace korz
