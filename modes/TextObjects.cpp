#include "modes/TextObjects.h"

#include "modes/PresentationFile.h"

void TextObjects::read(const String& name)
{
    blocks.clear();
    Parser parser;
    if (PresentationFile::load(parser, name, "TextObjects"))
        readAll(parser);
}

void TextObjects::readText(const char* bytes, int size)
{
    blocks.clear();
    Parser parser;
    parser.setText(bytes, size);
    readAll(parser);
}

void TextObjects::readAll(Parser& parser)
{
    PresentationFile::forEachRecord(parser, [this](Parser& p, int& position) {
        SmartPtr<TextDescriptor> block = new TextDescriptor();
        block->read(p, position);
        blocks.add(block);
    });
}
