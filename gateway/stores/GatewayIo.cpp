#include "stores/GatewayIo.h"

#include <fstream>
#include <sstream>

namespace korzgw
{

bool readFileBytes(const std::string &path, std::string &bytes, std::string &error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    bytes = buf.str();
    return true;
}

} // namespace korzgw
