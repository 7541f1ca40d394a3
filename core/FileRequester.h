#pragma once

#include "core/String.h"

// Names what is being loaded ("the scene /data/vrml/lion.wrl") for as long as it is loaded,
// on the loading thread, so that a file it needs and lacks is reported with who wanted it:
// the file layer alone knows only the name it was asked for. Requesters nest; the innermost
// one is current.
class FileRequester {
public:
    explicit FileRequester(const String& who);
    ~FileRequester();
    FileRequester(const FileRequester&) = delete;
    FileRequester& operator=(const FileRequester&) = delete;

    // The innermost requester's name; empty outside every one.
    static String current();

private:
    String who;
    FileRequester* outer;
};
