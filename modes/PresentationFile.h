#pragma once

#include "core/Array.h"
#include "core/Parser.h"
#include "core/SmartPtr.h"
#include "core/String.h"

#include <functional>
#include <utility>

// What the presentation mode's two text readers share: opening "<name>.txt" in the misc
// folder, the loop that reads records until only blanks and comments are left, and the
// wording of their slips. A slip is one line naming the file and line, as demo.cfg's are:
// a warning where the reading goes on (it says what it took), fatal where what follows
// cannot be told apart (the reading stops there, keeping the records before it).
class PresentationFile {
public:
    // name: how the reports name the file ("texte.txt").
    explicit PresentationFile(const String& name) : name(name) {}

    // Loads "<name>.txt" from the misc folder and names the file as it is found. A missing
    // file, or one in UTF-16, is fatal ("<reader>::read - ...") and false: the caller then
    // holds no records.
    bool load(const String& name, const char* reader);
    // Text in memory instead.
    void setText(const char* bytes, int size) { parser.setText(bytes, size); }

    Parser& getParser() { return parser; }
    const String& getName() const { return name; }
    int lineAt(int position) const { return parser.lineAt(position); }
    bool atEnd(int position) const { return position >= parser.getFileSize(); }
    // The token after position, position unchanged.
    String peekToken(int position) { return parser.nextToken(position); }

    // "<name> line <line>: <text>" on stderr and in the log; the reading goes on.
    void warn(int line, const String& text);
    // The same as a fatal error; the reading stops.
    void fail(int line, const String& text);
    bool failed() const { return stopped; }

    // A reader's own marks of where a value of its record cannot stand (its keywords, the
    // start of its next record): ends(file, position) looks at the token after position.
    // Never asked at a record's first token.
    using ValueEnd = std::function<bool(PresentationFile& file, int position)>;
    void setValueEnd(ValueEnd ends) { valueEnd = std::move(ends); }

    // count numbers in a row, called names[i] in the reports, which start with about
    // ("Sign01: "). A word, or a number with a decimal comma ("2,5", taken whole), is taken
    // as the engine reads numbers and named with what was taken. Where no number stands (the
    // file ends, "{", "}" or a quoted text follows, or the reader's value end) nothing more is
    // taken: the missing ones are 0, named together in one line.
    void numbers(int& position, const String& about, const char* const names[], float values[], int count);
    float number(int& position, const String& about, const char* name);
    // A name where the grammar has one. Where none stands (the file ends, or the reader's
    // value end) nothing is taken: the line says it is missing, and the name is empty.
    String word(int& position, const String& about, const char* name);

    // Calls readRecord(file, position) while anything but blanks and comments is left, and
    // until a slip is fatal: before each record one token is looked at, and when there is
    // none the loop stops (so a file of comments alone holds no record), otherwise the
    // position goes back. A last word alone is a record cut short, which its reader names.
    template <typename ReadRecord>
    void forEachRecord(ReadRecord readRecord)
    {
        int position = 0;
        while (position < parser.getFileSize() && !stopped) {
            const int start = position;
            if (parser.nextToken(position).isEmpty() && position >= parser.getFileSize())
                break;
            position = start;
            recordStart = start;
            readRecord(*this, position);
            if (position <= start)
                break; // a record that takes nothing would never end the loop
        }
    }

    // forEachRecord with records of one kind (each read by read(file, position)), kept in
    // records; one whose reading was fatal is not kept.
    template <typename Record>
    void readInto(Array<SmartPtr<Record>>& records)
    {
        forEachRecord([&records](PresentationFile& file, int& position) {
            SmartPtr<Record> record = new Record();
            record->read(file, position);
            if (!file.failed())
                records.add(record);
        });
    }

    // Whether token starts a quoted text.
    static bool isQuoted(const String& token) { return token.getLength() > 0 && token[0] == '"'; }

private:
    Parser parser;
    // Whether the reader's value end stands after position (never at a record's start).
    bool valueEndsAt(int position);

    String name;
    bool stopped = false;
    ValueEnd valueEnd;
    int recordStart = -1;
};
