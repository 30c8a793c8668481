/*
 * Runs a handler, catches any exception, logs its text (or an unknown-error note) at level 1 after
 * the name, returns false.
 */
#include "platform/Guarded.h"

#include "platform/AppLog.h"
#include "platform/Big5Text.h"

#include <exception>

namespace korz
{

bool guarded(const std::string &what, const std::function<void()> &f)
{
    try {
        f();
        return true;
    } catch (const std::exception &e) {
        appLog(what + big5("：") + e.what(), 1);
    } catch (...) {
        appLog(what + big5("：未知的錯誤"), 1);
    }
    return false;
}

} // namespace korz
