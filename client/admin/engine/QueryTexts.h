#pragma once
// Texts and settings the query windows share: dates of the Republic of China
// era, the reply limit of the program's ini, the time-out box and the "xl"
// labels a window shows (Big5 by component name).
#include <map>
#include <string>
#include <vector>

namespace korz
{

// "民國" + (year - 1911) + "年" + mm + "月" + dd + "日" (Big5), month and day
// as stored. False for a text that is not eight digits.
bool RocDateText(const std::string &yyyymmdd, std::string &out);

// The "Time Out" of section COMMON in seconds: 30 when empty. What is not a
// positive number also gives 30: a reply wait that never ends would leave
// the window's inputs disabled for good.
int QueryTimeOutSeconds();

// caption + "視窗訊息︰\r\r中心端主機未在時間內回應，\r請檢查網路連線或重新查詢！" (UTF-8).
std::string NoReplyBoxText(const std::string &captionUtf8);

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
