#include "modes/PresentationFile.h"

#include "core/Debug.h"
#include "core/FileIO.h"

bool PresentationFile::load(Parser& parser, const String& name, const char* reader)
{
    bool exists = false;
    const String path = makePath(name, "txt", "misc", &exists);
    if (!exists) {
        fatalError(String(reader) + "::read - " + fileNotFoundText(name, path, "misc"));
        return false;
    }
    parser.loadFile(path);
    return true;
}
