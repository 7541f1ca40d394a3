#include "modes/TextDescriptorEntry.h"

#include "core/Parser.h"

void TextDescriptorEntry::read(Parser& parser, int& position)
{
    text = parser.nextQuotedString(position);
    startTime = parser.nextToken(position).getFloat();
    rollDuration = parser.nextToken(position).getFloat();
    thirdValue = parser.nextToken(position).getFloat();
}
