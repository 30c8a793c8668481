#pragma once
// The reply limit every window that asks the host and waits shares (the
// administration's queries, the desks' calculators), and the box it shows
// when the host stays silent.
#include <string>

namespace korz
{

// The "Time Out" of section COMMON in seconds: 30 when empty. What is not a
// positive number also gives 30: a reply wait that never ends would leave
// the window's inputs disabled for good.
int QueryTimeOutSeconds();

// caption + "視窗訊息︰\r\r中心端主機未在時間內回應，\r請檢查網路連線或重新查詢！" (UTF-8).
std::string NoReplyBoxText(const std::string &captionUtf8);

} // namespace korz
