/*
 * Turns a text of seconds into whole milliseconds, showing an error box when the value does not
 * fit.
 */
#include "desks/common/frame/engine/PaceInterval.h"

#include "core/text/CoreText.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korz
{

bool PaceIntervalOf(const std::string &text, int &ms, double unreadable)
{
    double seconds = unreadable;
    if (!parseDecimalText(text, seconds))
        seconds = unreadable;
    const double value = seconds * 1000;
    const double whole = std::round(value);
    // "0.2" gives 200 and passes; "0.0005" gives 0.5 and is refused; NaN fails the value > 0 test.
    if (!(value > 0) || std::fabs(value - whole) > 1e-6 * std::max(1.0, whole) ||
        whole > double(std::numeric_limits<int>::max())) {
        MessageBox(MsgKind::Error,
                   QString::fromUtf8("時間間隔須大於 0 秒，且為整數毫秒（例如 0.2）！"), mbOK);
        return false;
    }
    ms = int(whole);
    return true;
}

} // namespace korz
