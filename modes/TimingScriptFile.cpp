#include "modes/TimingScriptFile.h"

#include "modes/PresentationFile.h"

void TimingScriptFile::read(const String& name)
{
    events.clear();
    Parser parser;
    if (PresentationFile::load(parser, name, "TimingScriptFile"))
        readAll(parser);
}

void TimingScriptFile::readText(const char* bytes, int size)
{
    events.clear();
    Parser parser;
    parser.setText(bytes, size);
    readAll(parser);
}

void TimingScriptFile::readAll(Parser& parser)
{
    PresentationFile::forEachRecord(parser, [this](Parser& p, int& position) {
        SmartPtr<TimeStamp> event = new TimeStamp();
        event->read(p, position);
        events.add(event);
    });
}
