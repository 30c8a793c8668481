#pragma once
// The value labels of the query windows: a caption and an "xl" label per
// row of a grid layout, found again by component name to show an engine's
// texts (Big5).
#include "admin/engine/QueryTexts.h"

#include <map>
#include <string>

class QGridLayout;
class QLabel;

namespace korz
{

class QueryLabels
{
  public:
    // Caption (UTF-8) in column 2*col, the value label in 2*col+1.
    QLabel *add(QGridLayout *grid, int row, int col, const char *caption, const char *name);
    // Every label shows its text; a name the texts lack shows empty.
    void show(const LabelTexts &texts);
    QLabel *operator[](const std::string &name) const;
    const std::map<std::string, QLabel *> &all() const { return labels_; }

  private:
    std::map<std::string, QLabel *> labels_;
};

} // namespace korz
