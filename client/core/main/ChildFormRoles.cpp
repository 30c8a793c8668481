/*
 * Turns a window's reported unsaved work into a log line or a single Yes/No question before that
 * work is lost.
 */
#include "core/main/ChildFormRoles.h"

#include "platform/Big5Text.h"
#include "platform/MessageBox.h"
#include "platform/widgets/ActiveChildReturn.h"

#include <QStringList>

namespace korz
{

HoldsUnsavedWork::Work HoldsUnsavedWork::Work::of(const char *headlineUtf8,
                                                  const std::vector<std::string> &big5Items,
                                                  std::vector<WorkKind> kinds)
{
    // With no items the Work is empty, so its headline is empty and it counts as no work whatever
    // headline was passed.
    if (big5Items.empty())
        return {};
    QStringList what;
    for (const std::string &item : big5Items)
        what << fromBig5(item);
    return {QString::fromUtf8(headlineUtf8), what.join(' '), std::move(kinds)};
}

QString HoldsUnsavedWork::UnsavedWorkLine()
{
    const Work work = UnsavedWork();
    if (work.headline.isEmpty())
        return QString();
    // A headline with no items is logged on its own, without a trailing space.
    return work.what.isEmpty() ? work.headline : work.headline + ' ' + work.what;
}

bool HoldsUnsavedWork::MayLoseUnsavedWork()
{
    const QString headline = UnsavedWork().headline;
    if (headline.isEmpty())
        return true;
    // The focus state is captured before the box and given back only when the user answers No and
    // the window stays.
    const ActiveChildReturn keys;
    if (MessageBox(MsgKind::Warning,
                   headline + QString::fromUtf8("\r\n關閉視窗將放棄這些變更，是否關閉？"),
                   mbYes | mbNo) == mrYes)
        return true;
    keys.giveBack();
    return false;
}

} // namespace korz
