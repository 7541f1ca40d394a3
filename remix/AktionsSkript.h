#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "core/String.h"
#include "remix/ASCommand.h"
#include "remix/ASDefaultCommandIDMap.h"
#include "remix/ASParameter.h"
#include "remix/RemixCommandTable.h"

class Parser;

// The remix mode's action script: the text file "remix.txt" (category "misc") read into timed
// commands, each bound by its name to a row of the command table.
//
// One command is `start duration name ( parameters )`, or `= name ( parameters )` for an
// immediate one (start and duration -2). A start or duration written with a decimal comma
// ("9,5") is one number, reported as not one. Parameters are separated by blanks or commas: true,
// TRUE, True, false, FALSE and False are switches, a token starting with '&' is a string
// (stored with its '&'), anything else a number. '#' starts a comment to the line's end.
// Commands stay in file order; nothing sorts them.
//
// The script owns every command's parameter array; copies of the commands share them and
// must not outlive the next read or clear.
class AktionsSkript : public Object {
public:
    // table: the rows names are bound to (the remix table; tests bind to tables of their own).
    explicit AktionsSkript(const RemixCommandEntry* table = remixCommandTable);
    ~AktionsSkript() override;
    AktionsSkript(const AktionsSkript&) = delete;
    AktionsSkript& operator=(const AktionsSkript&) = delete;

    // Clears the script, then reads "remix.txt" and binds it. A missing file, or one without
    // a command, is reported as fatal (and leaves the script empty).
    void read();
    // The same over text in memory; reports name its lines after name, when one is given.
    void readText(const char* bytes, int size, const String& name = String());
    // Parses one command at position and appends it; a command the end of the text cuts
    // off is reported and kept (with its line), and so is one whose ")" is missing at its
    // line's end (it ends there); one without its "(" is reported and left out, and the first
    // number of a command that is not wholly one reported with what was taken.
    // Only blanks and comments left: no command.
    void readNextCommand(Parser& parser, int& position);
    // Numbers the commands and copies each name's handlers from the table; a name without a
    // row gets none and is written to the debug output (and reported, with the name it was
    // most likely meant to be, unless the dispatch or the loader knows it).
    void bindCommands();
    // Whether a command "end" ends the run.
    bool hasEnd() const;
    // For a script without one, the line that says so at its load ("remix.txt: no end
    // command, so the run has no end; ..."): a render-out still ends with the music, a live
    // run only when it is closed. Empty for a script with an end.
    String endlessText(bool renderOut) const;
    // Frees every command's parameters, then the commands.
    void clear();
    void debugOutSkript();

    // A copy of parameter i; past the count the command's report and the default parameter
    // (type none, "none", -1, false).
    static ASParameter getParameter(const ASCommand& command, int i);
    // The number of parameter i; past the count or of another type it is taken as 0, with
    // the command's report.
    static float getParameterFloat(const ASCommand& command, int i);
    // The text of parameter i without its first character (the '&'); past the count or of
    // another type it is taken as no text, with the command's report.
    static String getParameterString(const ASCommand& command, int i);

    // Writes "remix.txt line <n>: <command>: <text>", once per command of the script: the
    // handlers run every frame, and one report names the command's slip.
    static void reportOnce(const ASCommand& command, const String& text);
    // Forgets which commands were reported (a script read again numbers them anew).
    static void forgetReports();

    int getCommandCount() const { return commands.getSize(); }
    ASCommand& getCommand(int i) { return commands[i]; }
    const ASCommand& getCommand(int i) const { return commands[i]; }
    const RemixCommandEntry* getCommandTable() const { return table; }

    Array<ASCommand> commands;
    Array<ASDefaultCommandIDMap> idMap;

private:
    // The name of the table, its other names or the loader's words a slip of the pen most
    // likely made name into, or null.
    const char* nearestCommand(const char* name) const;
    // One line when a timed command starts before one written above it (it waits for that).
    void warnAboutOrder();
    // Every command of the loaded parser, then the binding. source names the text in the
    // report of a script without a command; name is what reports about its lines call it
    // (empty: text without a name).
    void parseAll(Parser& parser, const String& source, const String& name);

    const RemixCommandEntry* table;
    // The command the end of the text cut off (reported so), -1 when none was.
    int cutOffPosition = -1;
    // What the commands being read are reported as coming from.
    String scriptName;
};
