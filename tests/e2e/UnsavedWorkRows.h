#pragma once
// The typed-work table: every kind of work each window's UnsavedWork() can
// report, made through the window's widgets as a dealer makes it and taken
// back to what the host holds.
#include "core/main/ChildFormRoles.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace korz
{
class Form;
class TMyCustomGrid;
} // namespace korz

namespace korztest
{

// What the windows posted to themselves on the way, delivered.
void runPosted();
// Keys into the widget; into a grid's editor once it opened. A character
// without a key of its own comes as the key event an input method gives.
void typeKeys(QWidget *w, const QString &keys);
// A click on a grid's cell, as the dealer makes it.
void clickCell(korz::TMyCustomGrid *g, int col, int row);

// What a row's steps use of the test: korzgw's control port and the log.
struct WorkContext {
    std::function<std::string(const std::string &)> command;
    std::function<std::string()> log;
};

// A kind of work of a window, how the dealer makes it and takes it back.
struct WorkRow {
    const char *className;
    const char *menuItem; // a rate index's sub-menu: its first index
    const char *headline; // the window's question's first line
    korz::WorkKind kind;
    const char *how;
    bool closeAsks;    // its own close asks (else it keeps the work)
    bool endsWhenLeft; // another window coming forward ends it (a quote window's edit)
    // Types the work into the window's widgets (may fail the test).
    std::function<void(WorkContext &, korz::Form &)> make;
    // The work still shows.
    std::function<bool(korz::Form &)> kept;
    // Types it back to what the window holds from the host: no work then.
    std::function<void(WorkContext &, korz::Form &)> undo;
};

// Every row; the first row of each window is its plainest work.
std::vector<WorkRow> workRows();
// The first row of each window, in the table's order.
std::vector<WorkRow> firstRowOfEachWindow();

} // namespace korztest
