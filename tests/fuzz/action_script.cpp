// Fuzzes the remix's action-script reader: any bytes as a script, parsed and bound to the
// command table, then every accessor on every command for each index up to and including its
// parameter count (the one past the end must report, not read outside the array, and read as
// 0), then cleared. The commands must come out numbered in file order, each with its own
// parameter array and its line, a parameter's type must match what the accessors return (a
// number of another type reads as 0), and every number read must be finite.
#include "core/SmartPtr.h"
#include "remix/AktionsSkript.h"
#include "tests/fuzz/FuzzSetup.h"

#include <cmath>
#include <cstdlib>
#include <set>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzBeginInput();
    if (size > (1u << 20))
        return 0;
    SmartPtr<AktionsSkript> script = new AktionsSkript();
    script->readText(reinterpret_cast<const char*>(data), int(size));

    std::set<const void*> arrays;
    for (int c = 0; c < script->getCommandCount(); ++c) {
        const ASCommand& command = script->getCommand(c);
        check(command.position == c);
        check(command.nameIndex == c);
        check(command.params != nullptr);
        check(arrays.insert(command.params).second);
        check(!command.immediate || (command.start == -2.0f && command.duration == -2.0f));
        check(std::isfinite(command.start) && std::isfinite(command.duration));
        check(command.line >= 1);
        check(!command.onStart || findCommandRow(remixCommandTable, command.name.getCString()));
        for (int i = 0; i <= command.getParameterCount(); ++i) {
            const ASParameter p = AktionsSkript::getParameter(command, i);
            const float value = AktionsSkript::getParameterFloat(command, i);
            const String text = AktionsSkript::getParameterString(command, i);
            if (i == command.getParameterCount()) {
                check(p.type == ASParameter::TYPE_NONE && value == 0.0f && text.isEmpty());
                continue;
            }
            check(p.type >= ASParameter::TYPE_STRING && p.type <= ASParameter::TYPE_BOOL);
            if (p.type == ASParameter::TYPE_STRING)
                check(p.text.getLength() >= 1 && p.text[0] == '&' && text.getLength() == p.text.getLength() - 1);
            else if (p.type == ASParameter::TYPE_FLOAT)
                check(value == p.value && std::isfinite(value));
            else
                check(value == 0.0f);
        }
    }
    check(script->idMap.getSize() == script->getCommandCount());
    script->clear();
    check(script->getCommandCount() == 0);
    return 0;
}
