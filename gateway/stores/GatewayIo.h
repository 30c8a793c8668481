// Reading a whole file, which korzgw's readers of the sample data share.
#ifndef KORZGW_GATEWAYIO_H
#define KORZGW_GATEWAYIO_H

#include <string>

namespace korzgw
{

// The file's bytes; false with a reason when it cannot be read.
bool readFileBytes(const std::string &path, std::string &bytes, std::string &error);

} // namespace korzgw

#endif
