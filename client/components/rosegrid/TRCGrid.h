#pragma once
// The second build of the coloured grid, used by the market boards, the report
// list, the bond payment grid and the quota grids. Everything is the coloured
// grid's; it differs only where an open edit ends: a left click on another
// cell or a loss of focus validates the edit first (MouseAfterEdit), and its
// editor posts a cancel step when it loses the focus in editor mode. Numbers
// may be typed with a minus sign, the header buttons have their own faces, and
// the grid saves its texts as comma-separated text.
#include "components/rosegrid/TRoseColoredGrid.h"

#include <QString>

namespace korz
{

class TRCGrid : public TRoseColoredGrid
{
    Q_OBJECT

  public:
    explicit TRCGrid(QWidget *parent = nullptr);

    bool MouseAfterEdit() const { return mouseAfterEdit_; }
    void SetMouseAfterEdit(bool v) { mouseAfterEdit_ = v; }

    // Every cell of every row, fixed ones and hidden columns included, as
    // comma-separated Big5 text with CR LF after each row. A failure shows
    // "Can't write to file:" and the name; nothing is raised (false).
    bool SaveToCSV(const QString &FileName);

  protected:
    void BeforeGridMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void EditEndingOnExit() override;
    bool LeaveRuns() override;
    const QPixmap &ButtonPicture(bool Pressed) const override;

  private:
    bool mouseAfterEdit_ = true;
    // An edit is being ended by a click or a loss of focus: the leave step
    // runs although the editor is already hidden.
    bool leavePending_ = false;
};

} // namespace korz
