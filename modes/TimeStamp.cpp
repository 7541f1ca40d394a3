#include "modes/TimeStamp.h"

#include "core/Debug.h"
#include "core/NearestWord.h"
#include "core/NumberText.h"
#include "core/Parser.h"
#include "modes/PresentationFile.h"

#include <initializer_list>

namespace {

// The event words, in the order they are tested.
const char* const kEventWords[] = {"cam", "text", "fog", "ambientLight", "end"};

// The event word a keyword is read as: the first that it holds.
const char* eventWordIn(const String& keyword)
{
    for (const char* word : kEventWords)
        if (keyword.find(word) >= 0)
            return word;
    return nullptr;
}

bool isEventWord(const String& token)
{
    for (const char* word : kEventWords)
        if (token == word)
            return true;
    return false;
}

// The words that follow an event word.
const char* const kValueWords[] = {"=", "time", "scaling", "color", "plane"};

bool isScriptWord(const String& token)
{
    for (const char* word : kValueWords)
        if (token == word)
            return true;
    return isEventWord(token);
}

// "; did you mean time?" when a word of words is near to written.
String nearest(const String& written, std::initializer_list<const char*> words)
{
    NearestWord near(written.getCString());
    for (const char* word : words)
        near.offer(word);
    return near.found() ? String("; did you mean ") + near.found() + "?" : String();
}

// The word after cam, text or fog: one of words, else fatal (about names the event).
String subWord(PresentationFile& file, int& position, const String& about, const char* listed,
               std::initializer_list<const char*> words)
{
    const String word = file.getParser().nextToken(position);
    for (const char* known : words)
        if (word == known)
            return word;
    if (word.isEmpty() && file.atEnd(position))
        file.fail(file.lineAt(position), about + "the file ends where " + listed + " belongs");
    else
        file.fail(file.lineAt(position), about + visibleText(word) + " is not " + listed + nearest(word, words));
    return String();
}

Vector color(PresentationFile& file, int& position, const String& about)
{
    static const char* const names[] = {"red", "green", "blue"};
    float values[3];
    file.numbers(position, about, names, values, 3);
    return Vector(values[0], values[1], values[2]);
}

// "time <d>" when it follows, else 0 with the position left before the word looked at.
float optionalDuration(PresentationFile& file, int& position, const String& about)
{
    const int before = position;
    if (file.getParser().nextToken(position) == "time")
        return file.number(position, about, "time");
    position = before;
    return 0.0f;
}

} // namespace

bool TimeStamp::endsValues(PresentationFile& file, int position)
{
    Parser& parser = file.getParser();
    int after = position;
    const String next = parser.nextNumberToken(after);
    if (isScriptWord(next))
        return true;
    // A number on a line of its own before an event word: the next event's time. Written on
    // the event's own line, it is a value (an object named "Legend" holds "end").
    if (!parser.nextIsOnLaterLine(position) || !(NumberText(next).isWhole() || next.find(",") > 0))
        return false;
    return eventWordIn(parser.nextToken(after)) != nullptr;
}

void TimeStamp::read(PresentationFile& file, int& position)
{
    kind = UNKNOWN;
    // "cam = Camera01" without its time: an event at 0, read from its word on.
    const String first = file.peekToken(position);
    if (!NumberText(first).isWhole() && isEventWord(first)) {
        int end = position;
        file.getParser().nextToken(end);
        file.warn(file.lineAt(end), first + ": the event has no time before it; taken at 0");
        time = 0.0f;
    } else {
        time = file.number(position, "", "time");
    }

    const String keyword = file.getParser().nextToken(position);
    const int line = file.lineAt(position);
    const char* word = eventWordIn(keyword);
    if (!word) {
        if (keyword.isEmpty() && file.atEnd(position))
            file.fail(line, String("the file ends where the event's word belongs (cam, text, fog, ambientLight or end)"));
        else {
            const String meant = nearest(keyword, {"cam", "text", "fog", "ambientLight", "end"});
            file.fail(line, visibleText(keyword) + " is no event word" +
                                (meant.isEmpty() ? String(" (cam, text, fog, ambientLight or end)") : meant));
        }
        return;
    }
    if (keyword != word)
        file.warn(line, visibleText(keyword) + " is no event word; taken as " + word + ", the word it holds");

    const String about = String(word) + ": ";
    const String which = word;
    if (which == "cam") {
        const String sub = subWord(file, position, about, "=, time or scaling", {"=", "time", "scaling"});
        if (sub == "=") {
            kind = CAMERA;
            cameraName = file.word(position, "cam = ", "the camera's name");
        } else if (sub == "time") {
            kind = CAMERA_TIME;
            cameraTime = file.number(position, about, "time");
        } else if (sub == "scaling") {
            kind = CAMERA_SCALING;
            scaling = file.number(position, about, "scaling");
        }
    } else if (which == "text") {
        if (subWord(file, position, about, "color", {"color"}) == "color") {
            kind = TEXT_COLOR;
            textColor = color(file, position, "text color: ");
            textColorDuration = optionalDuration(file, position, "text color: ");
        }
    } else if (which == "fog") {
        const String sub = subWord(file, position, about, "color or plane", {"color", "plane"});
        if (sub == "color") {
            kind = FOG_COLOR;
            fogColor = color(file, position, "fog color: ");
            fogColorDuration = optionalDuration(file, position, "fog color: ");
        } else if (sub == "plane") {
            kind = FOG_PLANE;
            fogEnd = file.number(position, "fog plane: ", "value") / 10.0f;
            fogEndDuration = optionalDuration(file, position, "fog plane: ");
        }
    } else if (which == "ambientLight") {
        kind = AMBIENT_LIGHT;
        ambientColor = color(file, position, about);
        ambientDuration = optionalDuration(file, position, about);
        ambientObjectName = file.word(position, about, "the object's name");
    } else {
        kind = END;
    }
}
