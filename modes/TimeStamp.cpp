#include "modes/TimeStamp.h"

#include "core/Debug.h"
#include "core/Parser.h"

namespace {

float number(Parser& parser, int& position)
{
    return parser.nextToken(position).getFloat();
}

Vector color(Parser& parser, int& position)
{
    const float r = number(parser, position);
    const float g = number(parser, position);
    const float b = number(parser, position);
    return Vector(r, g, b);
}

// "time <d>" when it follows, else 0 with the position left before the word looked at.
float optionalDuration(Parser& parser, int& position)
{
    const int before = position;
    if (parser.nextToken(position) == "time")
        return number(parser, position);
    position = before;
    return 0.0f;
}

} // namespace

void TimeStamp::read(Parser& parser, int& position)
{
    const String timeToken = parser.nextToken(position);
    time = timeToken.getFloat();
    const String keyword = parser.nextToken(position);
    kind = UNKNOWN;
    if (keyword.find("cam") >= 0) {
        const String word = parser.nextToken(position);
        if (word == "=") {
            kind = CAMERA;
            cameraName = parser.nextToken(position);
        } else if (word == "time") {
            kind = CAMERA_TIME;
            cameraTime = number(parser, position);
        } else if (word == "scaling") {
            kind = CAMERA_SCALING;
            scaling = number(parser, position);
        }
    } else if (keyword.find("text") >= 0) {
        if (parser.nextToken(position) == "color") {
            kind = TEXT_COLOR;
            textColor = color(parser, position);
            textColorDuration = optionalDuration(parser, position);
        }
    } else if (keyword.find("fog") >= 0) {
        const String word = parser.nextToken(position);
        if (word == "color") {
            kind = FOG_COLOR;
            fogColor = color(parser, position);
            fogColorDuration = optionalDuration(parser, position);
        } else if (word == "plane") {
            kind = FOG_PLANE;
            fogEnd = number(parser, position) / 10.0f;
            fogEndDuration = optionalDuration(parser, position);
        }
    } else if (keyword.find("ambientLight") >= 0) {
        kind = AMBIENT_LIGHT;
        ambientColor = color(parser, position);
        ambientDuration = optionalDuration(parser, position);
        ambientObjectName = parser.nextToken(position);
    } else if (keyword.find("end") >= 0) {
        kind = END;
    }
    if (kind == UNKNOWN)
        fatalError(String("TimeStamp::read - unknow scriptFileCommand") + timeToken);
}
