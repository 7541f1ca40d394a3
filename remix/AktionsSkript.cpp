#include "remix/AktionsSkript.h"

#include "core/Debug.h"
#include "core/FileIO.h"
#include "core/NearestWord.h"
#include "core/NumberText.h"
#include "core/Parser.h"
#include "remix/RemixLoaderWords.h"

#include <set>
#include <string>
#include <utility>

namespace {

// A number of the script; the first one of a command that is not wholly a number is named
// in slip (the command's one report).
float numberOf(const String& token, String& slip)
{
    const NumberText number(token);
    // An empty token is the end of the text, which the cut is reported as.
    if (!number.isWhole() && !token.isEmpty() && slip.isEmpty())
        slip = NumberText::notANumber(token, false) + "; taken as " + NumberText::shown(number.value());
    return number.value();
}

ASParameter parameterOf(const String& token, String& slip)
{
    ASParameter p;
    if (token == "true" || token == "TRUE" || token == "True") {
        p.type = ASParameter::TYPE_BOOL;
        p.flag = true;
    } else if (token == "false" || token == "FALSE" || token == "False") {
        p.type = ASParameter::TYPE_BOOL;
        p.flag = false;
    } else if (token.getLength() > 0 && token[0] == '&') {
        p.type = ASParameter::TYPE_STRING;
        p.text = token;
    } else {
        p.type = ASParameter::TYPE_FLOAT;
        p.value = numberOf(token, slip);
    }
    return p;
}

// Whether a command's start follows position: "= name" or "start duration name" (a
// parameter list may go on over the next line, but not with these).
bool startsCommand(Parser& parser, int position)
{
    const String first = parser.nextNumberToken(position);
    if (first == "=")
        return true;
    const String second = parser.nextNumberToken(position);
    const String name = parser.nextToken(position);
    const auto isName = [](const String& word) {
        return !word.isEmpty() && word != "(" && word != ")" && word != "," && !NumberText(word).isWhole();
    };
    // A number with a decimal comma starts a command too: its report says so.
    const auto isNumber = [](const String& word) { return NumberText(word).isWhole() || word.find(",") > 0; };
    return isNumber(first) && isNumber(second) && isName(name);
}

// Commands already reported, by script position and name.
std::set<std::pair<int, std::string>>& reported()
{
    static std::set<std::pair<int, std::string>> commands;
    return commands;
}

// A parameter as the script wrote it (a number as read).
String written(const ASParameter& p)
{
    if (p.type == ASParameter::TYPE_BOOL)
        return p.flag ? "true" : "false";
    if (p.type == ASParameter::TYPE_FLOAT)
        return NumberText::shown(p.value);
    return p.text;
}

} // namespace

AktionsSkript::AktionsSkript(const RemixCommandEntry* table) : table(table) {}

AktionsSkript::~AktionsSkript()
{
    clear();
}

void AktionsSkript::read()
{
    clear();
    bool exists = false;
    const String path = makePath("remix", "txt", "misc", &exists);
    if (!exists) {
        // The name is the timing-script reader's: the message has always read so.
        fatalError(String("TimingScriptFile::read - ") + fileNotFoundText("remix", path, "misc"));
        return;
    }
    Parser parser;
    parser.loadFile(path);
    const String encoding = parser.encodingProblem();
    if (!encoding.isEmpty()) {
        fatalError(String("TimingScriptFile::read - ") + resolveFilePath(path) + " " + encoding +
                   "; the program reads its scripts as ASCII or UTF-8");
        return;
    }
    // Named as demo.cfg is, by the file's name: the path is in the messages that need it.
    parseAll(parser, path, fileNameOf(path));
}

void AktionsSkript::readText(const char* bytes, int size, const String& name)
{
    clear();
    Parser parser;
    parser.setText(bytes, size);
    parseAll(parser, name.isEmpty() ? String("text") : name, name);
}

void AktionsSkript::parseAll(Parser& parser, const String& source, const String& name)
{
    scriptName = name;
    int position = 0;
    while (position < parser.getFileSize())
        readNextCommand(parser, position);
    bindCommands();
    warnAboutOrder();
    // Without a command the remix has nothing to show, ever: as fatal as a missing file.
    if (commands.getSize() == 0)
        fatalError(String("TimingScriptFile::read - no command in:") + source);
}

void AktionsSkript::warnAboutOrder()
{
    // The dispatch stops at the first command that lies ahead: one written after a later one
    // waits for it. Said once for the script, at the first such command.
    const ASCommand* latest = nullptr;
    const ASCommand* first = nullptr;
    const ASCommand* firstAfter = nullptr;
    int count = 0;
    for (const ASCommand& command : commands) {
        if (command.immediate)
            continue;
        if (latest && command.start < latest->start) {
            if (!first) {
                first = &command;
                firstAfter = latest;
            }
            ++count;
        } else {
            latest = &command;
        }
    }
    if (!first)
        return;
    userFileWarning(first->linePrefix() + first->name + ": starts at " + NumberText::shown(first->start) +
                        " s, before the " + NumberText::shown(firstAfter->start) + " s of line " + firstAfter->line +
                        " above it, and waits for that one: commands run in the order they are written" +
                        (count > 1 ? String(" (") + (count - 1) + " more start before one above them)" : String()));
}

void AktionsSkript::readNextCommand(Parser& parser, int& position)
{
    const int size = parser.getFileSize();
    const String first = parser.nextNumberToken(position);
    // Blanks and comments after the last command: no command is left.
    if (first.isEmpty() && position >= size)
        return;
    ASCommand command;
    command.line = parser.lineAt(position);
    command.script = scriptName;
    // The command's first slip, said once with its line and name.
    String slip;
    if (first == "=") {
        command.start = -2.0f;
        command.duration = -2.0f;
        command.immediate = true;
    } else {
        command.start = numberOf(first, slip);
        const String duration = parser.nextNumberToken(position);
        command.duration = numberOf(duration, slip);
        command.immediate = false;
        // Ended at start + duration, such a command ends before it starts: kept as written (the
        // walk passes over a command whose end has come), and said.
        if (command.duration < 0.0f && slip.isEmpty())
            slip = String("duration ") + duration + " is below 0: the command ends before it starts";
    }
    command.nameIndex = -3;
    command.position = commands.getSize();
    command.params = new Array<ASParameter>();
    command.name = parser.nextToken(position);

    const String open = parser.nextToken(position);
    // At the end of the text the command is cut off, which is reported below.
    const bool opened = open == "(" || (open.isEmpty() && position >= size);
    if (!opened) {
        debugLine("AktionsSkript::readNextCommand", "error");
        debugOutSkript();
        // The two lines above name no place; the script's author needs its line. Its
        // parameters cannot be told from what follows: the command is left out whole.
        slip = String("\"(\" expected, \"") + open + "\" found; the command is left out";
    }
    bool closed = false;
    while (position < size) {
        // A ")" forgotten at a line's end must not take the next command in.
        if (parser.nextIsOnLaterLine(position) && startsCommand(parser, position)) {
            if (slip.isEmpty())
                slip = "no \")\" at the line's end; the command ends there";
            closed = true;
            break;
        }
        const String token = parser.nextToken(position);
        if (token == ")") {
            closed = true;
            break;
        }
        if (token.isEmpty() && position >= size)
            break;
        if (token != ",")
            command.params->add(parameterOf(token, slip));
    }
    if (!slip.isEmpty())
        userFileWarning(command.linePrefix() + command.name + ": " + slip);
    if (!opened) {
        delete command.params;
        return;
    }
    // Kept as far as it was read: a last command that lost only its ")" still runs.
    if (!closed) {
        userFileWarning(command.linePrefix() + (command.name.isEmpty() ? String() : command.name + ": ") +
                        "command cut off at the end of the file");
        cutOffPosition = command.position;
    }
    commands.add(command);
}

void AktionsSkript::bindCommands()
{
    for (ASCommand& command : commands)
        command.nameIndex = -1;
    // Every command is unnumbered here, so each gets its own position as its number.
    int counter = 0;
    for (ASCommand& command : commands)
        if (command.nameIndex == -1)
            command.nameIndex = counter++;
    idMap.setSize(counter);

    for (ASCommand& command : commands) {
        const RemixCommandEntry* row = findCommandRow(table, command.name.getCString());
        if (row) {
            command.onStart = row->onStart;
            command.onUpdate = row->onUpdate;
            command.onEnd = row->onEnd;
            command.onFrame = row->onFrame;
        } else {
            command.onStart = nullptr;
            command.onUpdate = nullptr;
            command.onEnd = nullptr;
            command.onFrame = nullptr;
            debugOutput(command.name);
            // Words the loader or the dispatch knows are fine; any other is a slip of the pen.
            // (A command the end of the text cut off is reported as that.)
            if (command.position != cutOffPosition && !findAliasRow(table, command.name.getCString()) &&
                !findRemixLoaderWord(command.name.getCString())) {
                const char* meant = nearestCommand(command.name.getCString());
                userFileWarning(command.linePrefix() + command.name + ": no such command, it does nothing" +
                                    (meant ? String("; did you mean ") + meant + "?" : String()));
            }
        }
    }
}

bool AktionsSkript::hasEnd() const
{
    for (const ASCommand& command : commands)
        if (command.name == "end")
            return true;
    return false;
}

String AktionsSkript::endlessText(bool renderOut) const
{
    if (hasEnd())
        return String();
    return (scriptName.isEmpty() ? String("the script") : scriptName) +
           (renderOut ? ": no end command, so the run has no end of its own; the render-out ends at the music's end"
                      : ": no end command, so the run has no end; it goes on until it is closed");
}

const char* AktionsSkript::nearestCommand(const char* name) const
{
    NearestWord nearest(name);
    for (const RemixCommandEntry* row = table; row && row->name; ++row)
        nearest.offer(row->name);
    for (const RemixCommandAlias& alias : remixCommandAliases)
        nearest.offer(alias.name);
    for (const RemixLoaderWord& word : remixLoaderWords)
        nearest.offer(word.name);
    return nearest.found();
}

void AktionsSkript::clear()
{
    cutOffPosition = -1;
    for (ASCommand& command : commands) {
        delete command.params;
        command.params = nullptr;
    }
    commands.clear();
}

void AktionsSkript::debugOutSkript()
{
    debugLine("AktionsSkript::debugOutSkript", "processing");
}

ASParameter AktionsSkript::getParameter(const ASCommand& command, int i)
{
    if (i < 0 || i >= command.getParameterCount()) {
        reportOnce(command, String("parameter ") + (i + 1) + " missing (" + command.getParameterCount() + " given)");
        return ASParameter();
    }
    return (*command.params)[i];
}

float AktionsSkript::getParameterFloat(const ASCommand& command, int i)
{
    if (i < 0 || i >= command.getParameterCount()) {
        reportOnce(command, String("parameter ") + (i + 1) + " missing (" + command.getParameterCount() +
                                " given); taken as 0");
        return 0.0f;
    }
    const ASParameter& p = (*command.params)[i];
    if (p.type != ASParameter::TYPE_FLOAT) {
        reportOnce(command, String("parameter ") + (i + 1) + ": " + NumberText::notANumber(written(p), false) +
                                "; taken as 0");
        return 0.0f;
    }
    return p.value;
}

String AktionsSkript::getParameterString(const ASCommand& command, int i)
{
    if (i < 0 || i >= command.getParameterCount()) {
        reportOnce(command, String("parameter ") + (i + 1) + " missing (" + command.getParameterCount() +
                                " given); taken as no text");
        return String();
    }
    const ASParameter& p = (*command.params)[i];
    if (p.type != ASParameter::TYPE_STRING) {
        reportOnce(command, String("parameter ") + (i + 1) + ": " + written(p) +
                                " is not a text (a text is written &text); taken as no text");
        return String();
    }
    String text = p.text;
    text.erase(0, 1);
    return text;
}

void AktionsSkript::reportOnce(const ASCommand& command, const String& text)
{
    if (!reported().insert({command.position, command.name.getCString()}).second)
        return;
    userFileWarning(command.linePrefix() + command.name + ": " + text);
}

void AktionsSkript::forgetReports()
{
    reported().clear();
}
