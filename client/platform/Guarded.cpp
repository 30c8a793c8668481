#include "platform/Guarded.h"

#include "platform/AppLog.h"

#include <exception>

namespace korz
{

bool guarded(const std::string &what, const std::function<void()> &f)
{
    try {
        f();
        return true;
    } catch (const std::exception &e) {
        appLog(what + ": " + e.what(), 1);
    } catch (...) {
        appLog(what + ": unknown error", 1);
    }
    return false;
}

} // namespace korz
