#pragma once
// The entry of a quote window: what happens before and after a cell is
// edited, the rate/quantity pair rule, the checks before a side is submitted
// (buy against sell, the rate index, the market's best rate), the anonymity
// toggle, deleting quotes and rows and the rows without keys.
#include <string>

namespace korz
{

class QuoteWindowEngine;

class QuoteEntry
{
  public:
    explicit QuoteEntry(QuoteWindowEngine &engine) : e_(engine) {}

    // Grid events.
    bool canSelect(int col, int row);
    void beforeEdit(int col, int row);
    // The edit ended with text standing in the cell.
    void afterEdit(int col, int row, const std::string &text);
    void cancelEdit(int col, int row);
    // Double-click (fromMouse) or Space on an anonymity cell.
    void toggleAnonymity(int col, int row, bool fromMouse);

    // Buttons and keys.
    void deleteClick();
    void deleteAllClick();
    // Down on the last row without an editor: an empty row to key.
    void appendRow();
    // F1: every unkeyed row goes (from the bottom); the view then fits the height.
    void adjustHeight();
    // Command 4.
    void removeUnkeyedFrom(int row);
    // Deletes a data row without quotes (DeleteQuoteRows).
    void deleteRow(int row);

    // Checks and sends one side (SubmitQuote).
    void submit(int row, int side);

    // Where the dealer stands in a side's rate/quantity pair: another cell can
    // be chosen only when the pair is done (or cancelled).
    enum class EditStep {
        RateToFollow, // a quantity was keyed and the side has no rate yet
        PairDone,     // no pair is open
    };

    EditStep editStep() const { return editStep_; }
    bool allowNextSelect() const { return allowNextSelect_; }
    void setAllowNextSelect() { allowNextSelect_ = true; }
    void resetEditStep() { editStep_ = EditStep::PairDone; }

  private:
    void pairRule(int col, int row);
    void keyEdited(int col, int row);
    // A new value of the key that owns the row: the other keys, the
    // counterparty and every quote cell go.
    void emptyOwnedCells(int row);
    // Editor closed and the side back to its confirmed values (Delete keys).
    void abandonEdit();

    QuoteWindowEngine &e_;
    EditStep editStep_ = EditStep::PairDone;
    bool allowNextSelect_ = false;
    std::string oldKey_;
};

} // namespace korz
