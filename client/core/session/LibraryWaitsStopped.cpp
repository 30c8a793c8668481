#include "core/session/LibraryWaitsStopped.h"

#include "dllkorzclir.h"

namespace korz
{

// The library counts them: nested ones end with the outermost.
LibraryWaitsStopped::LibraryWaitsStopped()
{
    cliStopWaits(1);
}

LibraryWaitsStopped::~LibraryWaitsStopped()
{
    cliStopWaits(0);
}

} // namespace korz
