// The export that stops the library's waits for a caller that is ending.
#include "dllkorzclir.h"
#include "ut/uclock.h"
#include "ut/utdef.h"

FIXAPI void cliStopWaits(int on)
{
    uStopWaits(on ? 1 : 0);
}
