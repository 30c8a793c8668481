#pragma once
// Texts the query windows share: dates of the Republic of China era, the
// firm list's typed choice and the "xl" labels a window shows (Big5 by
// component name). The reply limit and the time-out box are the frame's.
#include "desks/common/frame/engine/QueryTimeOut.h"

#include <map>
#include <string>
#include <vector>

namespace korz
{

// "民國" + (year - 1911) + "年" + mm + "月" + dd + "日" (Big5), month and day
// as stored. False for a text that is not eight digits.
bool RocDateText(const std::string &yyyymmdd, std::string &out);

// The item of a firm list (items "code - name") that a typed text names: the
// item whose trimmed text equals it without regard to the case of ASCII
// letters, else the item that begins with it as a four-digit code; -1 for none.
int FirmItemOfTyped(const std::vector<std::string> &items, const std::string &typed);

// The labels of a window by component name; a name missing reads as empty.
class LabelTexts
{
  public:
    const std::string &operator[](const std::string &name) const;
    void set(const std::string &name, const std::string &big5) { texts_[name] = big5; }
    void clear() { texts_.clear(); }
    const std::map<std::string, std::string> &all() const { return texts_; }

  private:
    std::map<std::string, std::string> texts_;
};

} // namespace korz
