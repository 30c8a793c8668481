#pragma once
// The quote window of any desk driven against korzgw: an edit of one cell as
// the window's grid hands it over, with what the window posts to itself on
// the way delivered as the event loop would deliver it between a dealer's
// keys.
#include "desks/common/engine/QuoteEntry.h"
#include "desks/common/engine/QuoteWindowEngine.h"
#include "platform/Big5Text.h"

#include <QCoreApplication>

namespace korztest
{

// The window's own posted messages (a row tidied, the move on to the rate)
// run before the next edit. Left queued behind the request, they would run
// after korzgw's reply, when the grid takes edits again, and open the editor
// on the quote just posted: a modification no dealer started. A message a
// delivered one posts is delivered on the next round; the window's chains
// are two long.
inline void editQuoteCell(korz::QuoteWindowEngine &e, int col, int row, const char *text)
{
    e.cellSelected(col, row);
    e.entry().beforeEdit(col, row);
    e.entry().afterEdit(col, row, korz::big5(text));
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents();
}

} // namespace korztest
