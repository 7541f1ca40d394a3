/*
 * Reads kVariable and, when it matches a known form, raises the signal, leaves at once through
 * _exit without running exit handlers, or pauses forever; otherwise it returns.
 */
#include "tests/support/KeeperStart.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace keeperStart {

void beforeTheKeeper()
{
    const char* how = std::getenv(kVariable);
    if (!how)
        return;
    int number = 0;
    if (std::sscanf(how, "raise %d", &number) == 1)
        ::raise(number);
    else if (std::sscanf(how, "exit %d", &number) == 1)
        ::_exit(number);
    else if (std::string(how) == "hang")
        for (;;)
            ::pause();
}

} // namespace keeperStart
