/*
 * Tests the print-list printer. The first six lines of a list form a heading that repeats on every
 * page. The remaining lines are paged 70 to a portrait page or 42 to a landscape one, and the
 * third line's byte length picks the orientation. Each page ends in a page-number footer. Some
 * tests compare printListPages' '\r'-joined strings with expectations built by the helpers; others
 * check the recorder's pages, the PDF it prints, or the modal preview.
 */
#include "core/main/PrintListPrinter.h"

#include "PrintTestSupport.h"
#include "ScriptedFileDialogs.h"
#include "ScriptedMessageBoxes.h"
#include "components/print/TfrmPreview.h"
#include "platform/Big5Text.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using korz::big5;

namespace
{

// A heading whose third line has the given length, then `body` numbered lines.
std::vector<std::string> printList(size_t thirdLineLength, int body)
{
    // Only the third heading line's length varies, because the orientation depends on it.
    std::vector<std::string> lines{
        big5("交易查詢"), "Dealer 01", std::string(thirdLineLength, '-'), "H4", "H5", "No  Rate"};
    for (int i = 1; i <= body; ++i)
        lines.push_back("L" + std::to_string(i));
    return lines;
}

// The first six lines each end in '\r', and one more '\r' follows as a blank line before the body.
std::string heading(const std::vector<std::string> &list)
{
    std::string h;
    for (int i = 0; i < 6; ++i)
        h += list[size_t(i)] + '\r';
    return h + '\r';
}

// The tests pass 45 spaces for portrait and 55 for landscape.
std::string footer(int indent, int page)
{
    return "\r\r" + std::string(size_t(indent), ' ') + big5("【第") + std::to_string(page) +
           big5("頁】");
}

// Both ends are inclusive.
std::string bodyLines(int from, int to)
{
    std::string b;
    for (int i = from; i <= to; ++i)
        b += "L" + std::to_string(i) + '\r';
    return b;
}

} // namespace

TEST(PrintList, HeadingAloneDrawsNoPageButTheJobsFirst)
{
    const auto list = printList(40, 0);
    // With no body there are no page strings, yet the recorder still holds one empty page and zero
    // pages are reported drawn.
    EXPECT_TRUE(korz::printListPages(list).empty());
    auto rec = korztest::pdfRecorder();
    EXPECT_EQ(korz::recordPrintList(list, *rec), 0);
    EXPECT_EQ(rec->PageCount(), 1);
    EXPECT_TRUE(rec->PageCanvas(1)->runs().empty());
    // Fewer lines than a heading: nothing is read past the list's end.
    EXPECT_TRUE(korz::printListPages({"only", "two"}).empty());
}

TEST(PrintList, PortraitPagesHoldSeventyLinesAndAreFilledWithEmptyLines)
{
    const auto full = printList(90, 70);
    EXPECT_EQ(korz::printListLayout(full).orientation, QPageLayout::Portrait);
    const auto one = korz::printListPages(full);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], heading(full) + bodyLines(1, 70) + footer(45, 1));

    // One line past a full page: page 2 holds L71 and then 69 empty lines, so 70 lines come before
    // the footer, as on page 1.
    const auto more = printList(90, 71);
    const auto two = korz::printListPages(more);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], heading(more) + bodyLines(1, 70) + footer(45, 1));
    EXPECT_EQ(two[1], heading(more) + "L71\r" + std::string(69, '\r') + footer(45, 2));
}

TEST(PrintList, ThirdLineLongerThanNinetyBytesPrintsLandscape)
{
    const auto list = printList(91, 43);
    const korz::PrintListLayout layout = korz::printListLayout(list);
    EXPECT_EQ(layout.orientation, QPageLayout::Landscape);
    // 43 body lines split 42 + 1, and the short last page is not padded.
    EXPECT_EQ(layout.linesPerPage, 42);
    const auto pages = korz::printListPages(list);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], heading(list) + bodyLines(1, 42) + footer(55, 1));
    EXPECT_EQ(pages[1], heading(list) + "L43\r" + footer(55, 2)) << "no filling in landscape";

    // The length counts bytes: 46 double-byte characters are 92.
    std::vector<std::string> wide = printList(0, 1);
    std::string third;
    for (int i = 0; i < 46; ++i)
        third += big5("額");
    // 46 two-byte characters are 92 bytes but only 46 characters, so landscape here shows that
    // bytes are counted.
    wide[2] = third;
    EXPECT_EQ(korz::printListLayout(wide).orientation, QPageLayout::Landscape);
}

TEST(PrintList, BlankPagesEndTheReportOnlyWhenNothingFollows)
{
    // The 70 whitespace lines fill a page. A following text line puts that text on a second page,
    // while a list that ends blank yields no pages.
    auto list = printList(10, 0);
    for (int i = 0; i < 70; ++i)
        list.push_back("   ");
    list.push_back("after the gap");
    auto pages = korz::printListPages(list);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pages[1].find("after the gap"), std::string::npos);

    list.pop_back();
    list.push_back(" ");
    EXPECT_TRUE(korz::printListPages(list).empty());
}

TEST(PrintList, RecordedPagesFitTheA4PageInBothOrientations)
{
    for (size_t third : {90u, 91u}) {
        const auto list = printList(third, 200);
        auto rec = korztest::pdfRecorder();
        const int drawn = korz::recordPrintList(list, *rec);
        const korz::PrintListLayout layout = korz::printListLayout(list);
        // This is the ceiling of 200 over linesPerPage: 3 portrait pages, or 5 landscape ones.
        EXPECT_EQ(drawn, (200 + layout.linesPerPage - 1) / layout.linesPerPage);
        EXPECT_EQ(rec->PageCount(), drawn);
        EXPECT_EQ(rec->PageSize().width() > rec->PageSize().height(), third > 90);
        const korz::PrintPage &last = *rec->PageCanvas(drawn);
        // The text box starts half an inch from the left and an inch from the top
        // of the physical page.
        const QPoint corner = QPoint(600, 1200) - rec->PrintingOffset();
        EXPECT_EQ(last.runs().front().pos, corner);
        EXPECT_EQ(last.runs().front().text, korz::fromBig5(list[0]));
        // The footer is the last line, and it lies inside the printable area.
        const korz::PrintPage::Run &foot = last.runs().back();
        EXPECT_TRUE(foot.text.endsWith(QString::fromUtf8("【第%1頁】").arg(drawn)));
        EXPECT_LE(foot.pos.y() + 150, rec->PrintableSize().height()) << third;
        // The list's last line is on the last page.
        bool lastLine = false;
        // Any trimmed run may match, so the last line's position among the runs is not assumed.
        for (const auto &run : last.runs())
            lastLine = lastLine || run.text.trimmed() == QStringLiteral("L200");
        EXPECT_TRUE(lastLine) << third;
    }
}

TEST(PrintList, PrintedFromThePreviewToAPdfFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.pdf"));
    // 60 bytes keeps the list portrait, so 71 body lines make two pages. The scripted dialog
    // supplies the file that Print() writes.
    const auto list = printList(60, 71);
    auto rec = korztest::pdfRecorder();
    korz::ScriptedFileDialogs dialogs;
    dialogs.answer(file);
    korz::recordPrintList(list, *rec);
    rec->Print();
    ASSERT_EQ(korztest::pdfPageCount(file), 2);
    const QString p2 = korztest::pdfPageText(file, 2);
    EXPECT_TRUE(p2.contains(QString::fromUtf8("交易查詢"))) << p2.toStdString();
    EXPECT_TRUE(p2.contains(QStringLiteral("L71")));
    // L70 stays on page 1, which shows the split falls after the seventieth body line.
    EXPECT_FALSE(p2.contains(QStringLiteral("L70")));
    EXPECT_TRUE(p2.contains(QString::fromUtf8("【第2頁】")));
}

TEST(PrintList, PrintPrintListShowsThePagesInThePreviewEachTimeAnew)
{
    korz::ScriptedMessageBoxes boxes;
    const auto list = printList(40, 75);
    for (int round = 0; round < 2; ++round) {
        int pages = 0;
        // The zero-delay timer fires inside the preview's modal loop, reads its page count and
        // closes it so that PrintPrintList returns. The second round checks that the preview is
        // rebuilt.
        QTimer::singleShot(0, [&] {
            auto *form = qobject_cast<korz::TfrmPreview *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            pages = form->model().pageCount();
            form->Close();
        });
        korz::PrintPrintList(list);
        EXPECT_EQ(pages, 2) << round;
    }
    // If a preview opened here, no timer would close it.
    korz::PrintPrintList({}); // an empty list shows nothing (no modal loop to end)
    EXPECT_EQ(boxes.count(), 0);
}
