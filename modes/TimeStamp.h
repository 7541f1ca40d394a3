#pragma once

#include "core/Object.h"
#include "core/String.h"
#include "core/Vector.h"

class PresentationFile;

// One event of the timing script: its time, its kind and the values of that kind. Values a
// kind does not use stay empty or zero.
class TimeStamp : public Object {
public:
    enum Kind {
        UNKNOWN = -1, // before reading; an event whose word was not understood is never kept
        CAMERA = 0,   // cam = name
        CAMERA_TIME = 1,
        CAMERA_SCALING = 2,
        TEXT_COLOR = 3,
        FOG_COLOR = 4,
        AMBIENT_LIGHT = 5,
        FOG_PLANE = 6,
        END = 7,
    };

    // The time, then a keyword tested by substring in the order "cam", "text", "fog",
    // "ambientLight", "end" (the first that matches decides), then its values:
    //   cam = <name> | cam time <t> | cam scaling <s>
    //   text color <r g b> [time <d>]        fog color <r g b> [time <d>]
    //   ambientLight <r g b> [time <d>] <object name>
    //   fog plane <v> [time <d>]  (stored as v / 10)          end
    // Slips, each named with its line: a keyword that holds one of the words without being
    // it ("camm", "camera") is taken as that word; a keyword that holds none, or a word after
    // cam, text or fog that fits none, is fatal (with the word nearest to it), and the event
    // keeps kind UNKNOWN; an event word where the time belongs is an event at 0; slips in the
    // numbers are named as PresentationFile::numbers says. A number or a name left out is
    // named on its own line and taken as 0 or none: a word of the script (an event word,
    // time, color, plane, scaling, "=") is never read as a value, nor is the next event (a
    // number that starts a line, followed by a word holding an event word).
    void read(PresentationFile& file, int& position);
    // Whether such a word or the next event follows position: where an event's values end.
    static bool endsValues(PresentationFile& file, int position);

    int kind = UNKNOWN;
    float time = 0.0f;
    String cameraName;
    float cameraTime = 0.0f;
    float scaling = 0.0f;
    Vector textColor;
    float textColorDuration = 0.0f;
    Vector fogColor;
    float fogColorDuration = 0.0f;
    Vector ambientColor;
    float ambientDuration = 0.0f;
    String ambientObjectName;
    float fogEnd = 0.0f;
    float fogEndDuration = 0.0f;
};
