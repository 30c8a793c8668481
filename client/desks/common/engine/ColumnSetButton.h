#pragma once
// The caption-bar button of a set of columns that hides and shows them
// together (the market board's column groups, a quote window's quote sets).
// Its counter is the number of the set's columns shown, counted anew after
// every change; the button is up (Tag 0: a click hides the set) once all of
// them are shown and down (Tag 1: a click shows it) once none is, and keeps
// its state in between. Counting each show and hide instead let the counter
// drift (a hide of a hidden column, a click counted on top of its columns),
// and the button then offered to hide a set that was all hidden.
namespace korz
{

struct ColumnSetButton {
    int counter = 0;
    int Tag = 0;
    bool Down = false;

    // Counts the set anew; true when it is all shown or all hidden, so that
    // the button's state was decided by it.
    bool count(int shown, int size);
};

} // namespace korz
