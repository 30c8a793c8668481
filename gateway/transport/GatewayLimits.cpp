#include "transport/GatewayLimits.h"

#include <chrono>

namespace korzgw
{

const size_t GatewayLimits::kReadChunk;

int64_t monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace korzgw
