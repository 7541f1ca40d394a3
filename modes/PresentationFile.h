#pragma once

#include "core/Parser.h"
#include "core/String.h"

// What the presentation mode's two text readers share: opening "<name>.txt" in the misc
// folder, and the loop that reads records until only blanks and comments are left.
class PresentationFile {
public:
    // Loads the file into parser. A missing file is the fatal "<reader>::read - file not
    // found:" followed by the name, and false: the caller then holds no records.
    static bool load(Parser& parser, const String& name, const char* reader);

    // Calls readRecord(parser, position) while anything but blanks and comments is left:
    // before each record one token is looked at, and when it ends the text the loop stops
    // (so a file of comments alone holds no record), otherwise the position goes back.
    template <typename ReadRecord>
    static void forEachRecord(Parser& parser, ReadRecord readRecord)
    {
        int position = 0;
        while (position < parser.getFileSize()) {
            const int start = position;
            parser.nextToken(position);
            if (position >= parser.getFileSize())
                break;
            position = start;
            readRecord(parser, position);
            if (position <= start)
                break; // a record that takes nothing would never end the loop
        }
    }
};
