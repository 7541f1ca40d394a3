/*
 * Both readers empty the event list first, so a failed or cut-short read never mixes with events
 * left from an earlier script.
 */
#include "modes/TimingScriptFile.h"

#include "modes/PresentationFile.h"

void TimingScriptFile::read(const String& name)
{
    events.clear();
    PresentationFile file(name + ".txt");
    // Set before readInto, so each event's values stop at the next script word or event.
    file.setValueEnd(&TimeStamp::endsValues);
    if (file.load(name, "TimingScriptFile"))
        file.readInto(events);
}

void TimingScriptFile::readText(const char* bytes, int size, const String& fileName)
{
    events.clear();
    PresentationFile file(fileName);
    file.setText(bytes, size);
    file.setValueEnd(&TimeStamp::endsValues);
    file.readInto(events);
}
