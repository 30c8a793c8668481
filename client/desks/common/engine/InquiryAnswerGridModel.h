#pragma once
// The inquiry answer window's grid: a title row and one row per inquiry, the
// cells of each side as its quote or marker shows it, the state texts, the
// cell styles and the current cell. It paints from the engine's inquiries
// and quotes and holds no state of them.
#include "desks/common/engine/InquiryAnswerTypes.h"

#include <string>
#include <vector>

namespace korz
{

class InquiryAnswerEngine;

class InquiryAnswerGridModel
{
  public:
    explicit InquiryAnswerGridModel(InquiryAnswerEngine &engine);

    // rows()[0] is the title row.
    const std::vector<AnswerRow> &rows() const { return grid_; }
    int rowCount() const { return int(grid_.size()); }
    const std::string &cell(int col, int row) const;
    // A cell's text as the editor leaves it (data rows only).
    void setCell(int col, int row, const std::string &text);
    int currentRow() const { return currentRow_; }
    int currentCol() const { return currentCol_; }
    bool SelectCell(int col, int row);
    bool colouringOn() const { return colouring_; }

    static std::string StateText(int state); // Big5
    std::string shownSideState(const AnswerInquiry &inq, int side) const;
    std::string actionSideState(const AnswerInquiry &inq, int side) const;
    AnswerCellStyle cellStyle(int col, int row) const;
    int gridWidth(int lineWidth) const;

    // The title row and one empty row.
    void reset();
    // Rows numbered after the inquiries' order, the quotes following them.
    void renumber();
    // A row for a new inquiry: not quoted on either side, its amount.
    void newRow(AnswerInquiry &inq);
    void paintRow(const AnswerInquiry &inq);
    void paintSide(const AnswerInquiry &inq, int side);
    void paintBoth(const AnswerInquiry &inq);
    // Every row again, colouring off meanwhile; the view is told.
    void repaintAll();
    // The grid row of a removed inquiry (the grid goes back to its empty
    // form when it held the last).
    void removeRow(int row);

  private:
    AnswerRow emptyRow() const;
    // Column 4 of an inquiry's row.
    std::string itemText(const AnswerInquiry &inq) const;

    InquiryAnswerEngine &e_;
    std::vector<AnswerRow> grid_;
    int currentRow_ = 1;
    int currentCol_;
    bool colouring_ = true;
};

} // namespace korz
