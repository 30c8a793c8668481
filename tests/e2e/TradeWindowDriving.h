#pragma once
// The trade window of any desk driven against korzgw: its board's cells, the
// quote a double click picks and the confirmation dialog it opens, and the
// records korzgw logged of a terminal. Every desk's trade window and dialog
// are the shared family's, so one set of helpers drives the four.
#include "MainWindowDriving.h"
#include "components/nugrid/TNuGrid.h"
#include "desks/common/TDeskTradeConfirmForm.h"
#include "desks/common/TDeskTradeForm.h"

#include <QApplication>
#include <QPointer>
#include <string>
#include <vector>

namespace korztest
{

// The open trade window of the tag (102, 202, 302, 402); null when none.
inline korz::TDeskTradeForm *tradeWindow(int tag)
{
    for (korz::Form *f : korz::Form::mdiChildren())
        if (auto *t = qobject_cast<korz::TDeskTradeForm *>(f); t && t->Tag() == tag)
            return t;
    return nullptr;
}

// The open trade confirmation dialog of any desk; null when none.
inline korz::TDeskTradeConfirmForm *tradeDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<korz::TDeskTradeConfirmForm *>(w); d && d->registered())
            return d;
    return nullptr;
}

// The board's data row (from 1) whose cell in the column shows the text; -1
// when none.
inline int boardRow(const QPointer<korz::TDeskTradeForm> &w, int column, const std::string &text)
{
    if (!w)
        return -1;
    const auto &rows = w->engine().rows();
    for (size_t r = 0; r < rows.size(); ++r)
        if (size_t(column) < rows[r].size() && rows[r][size_t(column)] == text)
            return int(r) + 1;
    return -1;
}

inline std::string boardCell(const QPointer<korz::TDeskTradeForm> &w, int row, int column)
{
    if (!w || row < 1 || size_t(row) > w->engine().rows().size())
        return std::string();
    const auto &cells = w->engine().rows()[size_t(row - 1)];
    return size_t(column) < cells.size() ? cells[size_t(column)] : std::string();
}

// A double click on the cell, as the dealer picks a quote: the dialog it
// opens (null when none came).
inline QPointer<korz::TDeskTradeConfirmForm> pickQuote(korz::TDeskTradeForm &w, int row, int column)
{
    w.TradeInfoGrid->SetCol(column);
    w.TradeInfoGrid->SetRow(row);
    w.TradeInfoGridDblClick();
    QPointer<korz::TDeskTradeConfirmForm> d;
    waitFor([&] { return (d = tradeDialog()) != nullptr; });
    return d;
}

// The records korzgw logged as "<terminal> <recv|send> 02<record>" whose record
// starts with the prefix (a function code, or more), in order, each whole: a
// line korzgw is still writing is not yet among them.
inline std::vector<std::string> loggedRecords(const std::string &korzgwLog,
                                              const std::string &terminalAndWay,
                                              const std::string &prefix)
{
    std::vector<std::string> out;
    const std::string mark = terminalAndWay + " 02" + prefix;
    for (size_t at = korzgwLog.find(mark); at != std::string::npos;
         at = korzgwLog.find(mark, at + 1)) {
        const size_t from = at + mark.size() - prefix.size();
        const size_t end = korzgwLog.find('\n', from);
        if (end == std::string::npos)
            break;
        out.push_back(korzgwLog.substr(from, end - from));
    }
    return out;
}

} // namespace korztest
