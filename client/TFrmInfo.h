#pragma once
// One entry of the window registry: the key a window writes into its records,
// its handle, and its tag (its kind).
#include "platform/WindowHandles.h"

#include <string>

namespace korz
{

struct TFrmInfo {
    std::string Key; // four digits
    WindowHandle Handle = 0;
    int Tag = 0;
};

} // namespace korz
