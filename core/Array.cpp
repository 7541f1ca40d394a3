#include "core/Array.h"

#include "core/Debug.h"

// The file layer is wired in once it lands; until then the records only log.
namespace arrayRecord {

void write(wFile*, const void*, int, int)
{
    debugOutput("Array::serialize - called but not implemented");
}

int readCount(wFile*, int)
{
    debugOutput("Array::import - called but not implemented");
    return -1;
}

void readBytes(wFile*, void*, int, int)
{
}

} // namespace arrayRecord
