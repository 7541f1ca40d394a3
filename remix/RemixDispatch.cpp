#include "remix/Remix.h"

// The command dispatch of the remix: the three phases of one command and the two
// dispatchers that walk the script against the script time.

namespace {

// Each phase runs its first choice, or else its second; false when the command has neither.
bool runStart(ASStartHandler onStart, ASUpdateHandler onUpdate, ASCommand* command)
{
    if (onStart)
        onStart(command);
    else if (onUpdate)
        onUpdate(command, 0.0f);
    else
        return false;
    return true;
}

bool runUpdate(ASUpdateHandler onUpdate, ASFrameHandler onFrame, ASCommand* command, float t)
{
    if (onUpdate)
        onUpdate(command, t);
    else if (onFrame)
        onFrame(command);
    else
        return false;
    return true;
}

bool runEnd(ASEndHandler onEnd, ASUpdateHandler onUpdate, ASCommand* command)
{
    if (onEnd)
        onEnd(command);
    else if (onUpdate)
        onUpdate(command, 1.0f);
    else
        return false;
    return true;
}

// A name without bound handlers runs the row it is another name of, if it is one.
const RemixCommandEntry* aliasRow(const Remix& remix, const ASCommand& command)
{
    const RemixCommandEntry* table = remix.script ? remix.script->getCommandTable() : remix.commandTable;
    return findAliasRow(table, command.name.getCString());
}

bool between(float a, float x, float b)
{
    return a <= x && x <= b;
}

} // namespace

float Remix::progress(const ASCommand& command, float now)
{
    return command.duration >= 0.001f ? (now - command.start) / command.duration : 0.0f;
}

void Remix::startCommand(ASCommand* command, float)
{
    if (runStart(command->onStart, command->onUpdate, command))
        return;
    if (const RemixCommandEntry* row = aliasRow(*this, *command))
        runStart(row->onStart, row->onUpdate, command);
}

void Remix::updateCommand(ASCommand* command, float now)
{
    const float t = progress(*command, now);
    if (runUpdate(command->onUpdate, command->onFrame, command, t))
        return;
    if (const RemixCommandEntry* row = aliasRow(*this, *command))
        runUpdate(row->onUpdate, row->onFrame, command, t);
}

void Remix::endCommand(ASCommand* command, float)
{
    if (runEnd(command->onEnd, command->onUpdate, command))
        return;
    if (const RemixCommandEntry* row = aliasRow(*this, *command))
        runEnd(row->onEnd, row->onUpdate, command);
}

void Remix::startAllCommands(float t)
{
    if (!script)
        return;
    for (int i = script->getCommandCount() - 1; i >= 0; --i)
        startCommand(&script->getCommand(i), t);
}

void Remix::processEvents(float now)
{
    if (!eventsTimeSet) {
        previousEventsTime = now;
        eventsTimeSet = true;
    }
    const float previous = previousEventsTime;
    if (script) {
        // Each start puts its values into their starting state; of several commands on one
        // value the earliest, started last, stands.
        startAllCommands(now);
        // The walk relies on ascending starts: it stops at the first command ahead.
        for (int i = 0; i < script->getCommandCount(); ++i) {
            ASCommand* command = &script->getCommand(i);
            startCrossed = between(previous, command->start, now) || between(now, command->start, previous);
            if (command->getEnd() <= now)
                endCommand(command, now);
            else if (command->start <= now || startCrossed)
                updateCommand(command, now);
            else
                break;
        }
    }
    previousEventsTime = now;
}

void Remix::processEventsIncremental(float now)
{
    if (!incrementalTimeSet) {
        previousIncrementalTime = now;
        incrementalTimeSet = true;
    }
    const float previous = previousIncrementalTime;
    if (script) {
        while (nextCommand >= 0 && nextCommand < script->getCommandCount() &&
               script->getCommand(nextCommand).start <= now) {
            ASCommand* command = &script->getCommand(nextCommand);
            startCommand(command, now);
            activeCommands.add(*command);
            ++nextCommand;
        }
    }
    Array<ASCommand> kept;
    for (int i = 0; i < activeCommands.getSize(); ++i) {
        ASCommand* entry = &activeCommands[i];
        startCrossed = between(previous, entry->start, now);
        if (entry->getEnd() <= now) {
            endCommand(entry, now);
        } else if (entry->start <= now) {
            updateCommand(entry, now);
            kept.add(*entry);
        }
        // Otherwise the time went back before its start: dropped without an end.
    }
    activeCommands = kept;
    previousIncrementalTime = now;
}
