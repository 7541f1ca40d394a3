#include "remix/AktionsSkript.h"

#include "core/Debug.h"
#include "core/FileIO.h"
#include "core/Parser.h"

namespace {

ASParameter parameterOf(const String& token)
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
        p.value = token.getFloat();
    }
    return p;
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
        fatalError(String("TimingScriptFile::read - file not found:") + path);
        return;
    }
    Parser parser;
    parser.loadFile(path);
    parseAll(parser);
}

void AktionsSkript::readText(const char* bytes, int size)
{
    clear();
    Parser parser;
    parser.setText(bytes, size);
    parseAll(parser);
}

void AktionsSkript::parseAll(Parser& parser)
{
    int position = 0;
    while (position < parser.getFileSize())
        readNextCommand(parser, position);
    bindCommands();
}

void AktionsSkript::readNextCommand(Parser& parser, int& position)
{
    const int size = parser.getFileSize();
    ASCommand command;
    const String first = parser.nextToken(position);
    if (first == "=") {
        command.start = -2.0f;
        command.duration = -2.0f;
        command.immediate = true;
    } else {
        command.start = first.getFloat();
        command.duration = parser.nextToken(position).getFloat();
        command.immediate = false;
    }
    command.nameIndex = -3;
    command.position = commands.getSize();
    command.params = new Array<ASParameter>();
    command.name = parser.nextToken(position);

    if (parser.nextToken(position) != "(") {
        debugLine("AktionsSkript::readNextCommand", "error");
        debugOutSkript();
    }
    for (;;) {
        const String token = parser.nextToken(position);
        if (token == ")")
            break;
        if (token.isEmpty() && position >= size)
            break;
        if (token != ",")
            command.params->add(parameterOf(token));
        if (position >= size)
            break;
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
        }
    }
}

void AktionsSkript::clear()
{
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
        fatalError("AktionsSkript::getParameter - parameter not defined");
        return ASParameter();
    }
    return (*command.params)[i];
}

float AktionsSkript::getParameterFloat(const ASCommand& command, int i)
{
    const ASParameter p = getParameter(command, i);
    if (p.type != ASParameter::TYPE_FLOAT)
        fatalError("AktionsSkript::getParameterFloat - float expected");
    return p.value;
}

String AktionsSkript::getParameterString(const ASCommand& command, int i)
{
    const ASParameter p = getParameter(command, i);
    if (p.type != ASParameter::TYPE_STRING)
        fatalError("AktionsSkript::getParameterString - String expected");
    String text = p.text;
    text.erase(0, 1);
    return text;
}
