#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "core/String.h"
#include "remix/ASParameter.h"

class ASCommand;

// The four handlers a command name is bound to. t is the command's progress: 0 at its start,
// 1 at its end, not clamped.
using ASStartHandler = void (*)(ASCommand* command);
using ASUpdateHandler = void (*)(ASCommand* command, float t);
using ASEndHandler = void (*)(ASCommand* command);
using ASFrameHandler = void (*)(ASCommand* command);

// One timed command of an action script: start and duration in seconds on the music clock,
// the name, the parameters and the handlers its name is bound to.
//
// The parameter array belongs to the script that read the command: copies share it, and
// neither a copy nor the destructor frees it (AktionsSkript::clear does).
class ASCommand : public Object {
public:
    ASCommand() = default;
    ASCommand(const ASCommand& other) = default;
    ASCommand& operator=(const ASCommand& other) = default;
    // Leaves "destructed", -2 and null behind; params is not freed.
    ~ASCommand() override;

    int getParameterCount() const { return params ? params->getSize() : 0; }
    // "remix.txt line 12: " for a command read from a script, so that reports about it name
    // the file and line as demo.cfg's do ("line 12: " for text without a name); empty for one
    // that was not read.
    String linePrefix() const;
    // The command ends at start + duration.
    float getEnd() const { return start + duration; }

    String name = "none";
    Array<ASParameter>* params = nullptr;
    float start = -1.0f;
    float duration = -1.0f;
    // Written as "= name ( ... )": started and ended at any time (start and duration -2).
    bool immediate = false;
    int nameIndex = -1;
    // Index in the script.
    int position = -1;
    // The line of the script its first word stands on (from 1); 0 when not read from text.
    int line = 0;
    // The script's file name, as reports show it; empty for text without a name.
    String script;
    ASStartHandler onStart = nullptr;
    ASUpdateHandler onUpdate = nullptr;
    ASEndHandler onEnd = nullptr;
    ASFrameHandler onFrame = nullptr;
};
