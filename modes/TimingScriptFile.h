#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "modes/TimeStamp.h"

// The presentation's timing script: timed events in file order (see TimeStamp for the
// forms), '#' comments to the line's end. "end" is an ordinary event, not the end of the
// file. Every slip is named with the file's name and its line (see PresentationFile); after
// a fatal one the events before it are kept.
class TimingScriptFile : public Object {
public:
    // Reads "<name>.txt" from the misc folder. A missing file is reported as fatal and leaves
    // no events.
    void read(const String& name);
    // The same over text in memory, named so in the reports.
    void readText(const char* bytes, int size, const String& fileName = "script.txt");

    int getEventCount() const { return events.getSize(); }
    TimeStamp& getEvent(int i) const { return *events[i]; }

    Array<SmartPtr<TimeStamp>> events;
    // The next event to act on; rewound with the presentation's clock.
    int currentEvent = 0;

};
