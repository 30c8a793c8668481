/*
 * Reads the shared reply limit from the program object and builds the text of the box shown when
 * the host stays silent.
 */
#include "desks/common/frame/engine/QueryTimeOut.h"

#include "core/objects/TplixAP.h"
#include "core/text/CoreText.h"

namespace korz
{

int QueryTimeOutSeconds()
{
    // Without the program object the text is empty, so the limit is 30.
    const std::string text = plixAP ? trimText(plixAP->TimeOut) : std::string();
    if (text.empty())
        return 30;
    const int seconds = intOrDefault(text, 0);
    return seconds > 0 ? seconds : 30;
}

std::string NoReplyBoxText(const std::string &captionUtf8)
{
    return captionUtf8 + "視窗訊息︰" + "\r\r" + "中心端主機未在時間內回應，" + "\r" +
           "請檢查網路連線或重新查詢！";
}

} // namespace korz
