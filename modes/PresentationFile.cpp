/*
 * Implements the readers' shared helpers. load resolves and checks the file and then sets the
 * reporting name. warn and fail format slips with that name and a line. fail latches stopped,
 * which the header's record loops test. numbers, number and word take values from the parser and
 * stop where a number cannot stand or where the reader's value end, asked through valueEndsAt,
 * says a value ends; valueEndsAt depends on recordStart, which forEachRecord sets before each
 * record.
 */
#include "modes/PresentationFile.h"

#include "core/Debug.h"
#include "core/FileIO.h"
#include "core/NumberText.h"

namespace {

// Where a number belongs but none stands: the next part of the file begins.
bool endsNumbers(const String& token)
{
    // An empty token means the parser found nothing more.
    return token.isEmpty() || token == "{" || token == "}" || PresentationFile::isQuoted(token);
}

} // namespace

bool PresentationFile::load(const String& fileName, const char* reader)
{
    bool exists = false;
    const String path = makePath(fileName, "txt", "misc", &exists);
    if (!exists) {
        fatalError(String(reader) + "::read - " + fileNotFoundText(fileName, path, "misc"));
        return false;
    }
    parser.loadFile(path);
    const String encoding = parser.encodingProblem();
    if (!encoding.isEmpty()) {
        fatalError(String(reader) + "::read - " + resolveFilePath(path) + " " + encoding +
                   "; the program reads its texts as ASCII or UTF-8");
        return false;
    }
    // The name is replaced only when loading succeeds; earlier slips use the name given at
    // construction.
    name = fileNameOf(resolveFilePath(path));
    return true;
}

void PresentationFile::warn(int line, const String& text)
{
    userFileWarning(name + " line " + line + ": " + text);
}

void PresentationFile::fail(int line, const String& text)
{
    // Only the first fatal slip is reported; later calls just keep the reading stopped.
    if (!stopped)
        fatalError(name + " line " + line + ": " + text);
    stopped = true;
}

void PresentationFile::numbers(int& position, const String& about, const char* const names[], float values[], int count)
{
    // The first missing value ends the loop: it and all after it become 0 in one warning. With
    // names x, y, z and y missing, the text reads "y and z are missing"; with x missing it reads
    // "x, y and z".
    for (int i = 0; i < count; ++i) {
        if (endsNumbers(peekToken(position)) || valueEndsAt(position)) {
            String missing;
            for (int j = i; j < count; ++j) {
                values[j] = 0.0f;
                missing += String(j == i ? "" : j + 1 == count ? " and " : ", ") + names[j];
            }
            // A copy of the position, so looking ahead to test the file's end takes nothing.
            int end = position;
            const bool fileEnds = parser.nextToken(end).isEmpty();
            // On the line of what was read last, where the number was left out.
            warn(lineAt(position), about + missing + (count - i > 1 ? " are" : " is") + " missing" +
                                  (fileEnds ? " at the end of the file" : "") + "; taken as 0");
            return;
        }
        const String written = parser.nextNumberToken(position);
        const NumberText number(written);
        values[i] = number.value();
        // The value kept is what NumberText took from the token, and the warning shows it.
        if (!number.isWhole())
            warn(lineAt(position), about + names[i] + " " + NumberText::notANumber(visibleText(written), false) +
                                       "; taken as " + NumberText::shown(number.value()));
    }
}

float PresentationFile::number(int& position, const String& about, const char* name)
{
    float value = 0.0f;
    // One value, handled as an array of one.
    numbers(position, about, &name, &value, 1);
    return value;
}

bool PresentationFile::valueEndsAt(int position)
{
    // False without a reader end, and never at the record's first token, so a record's own opening
    // keyword is not taken as the end of the one before.
    return valueEnd && position != recordStart && valueEnd(*this, position);
}

String PresentationFile::word(int& position, const String& about, const char* what)
{
    if (valueEndsAt(position)) {
        // On the line of what was read last, where the name was left out.
        warn(lineAt(position), about + what + " is missing; taken as none");
        return String();
    }
    const String taken = parser.nextToken(position);
    // Only an empty token at the very end is reported; the empty name is returned either way.
    if (taken.isEmpty() && atEnd(position))
        warn(lineAt(position), about + what + " is missing at the end of the file; taken as none");
    return taken;
}
