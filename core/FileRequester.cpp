/*
 * Keeps a per-thread chain of requesters: each constructor makes itself innermost and each
 * destructor restores its outer one.
 */
#include "core/FileRequester.h"

namespace {

thread_local FileRequester* innermost = nullptr;

} // namespace

FileRequester::FileRequester(const String& who) : who(who), outer(innermost)
{
    innermost = this;
}

FileRequester::~FileRequester()
{
    innermost = outer;
}

String FileRequester::current()
{
    return innermost ? innermost->who : String();
}
