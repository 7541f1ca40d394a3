#pragma once

class ASCommand;
class Remix;

// The words of a script that the remix's loader runs when the script is loaded
// ("= loadScene ( 3 , &intro )"). They have no row of the command table; this is the one list
// of them: the loader runs each by it, and binding a script knows them by it, so a word
// missing here is reported as no such command and does nothing.
struct RemixLoaderWord {
    // The loader's passes over the script: the language pairs first, wherever they stand in it,
    // then the other words in script order.
    enum Pass { PAIRS, IN_ORDER };
    const char* name;
    Pass pass;
    void (Remix::*load)(const ASCommand& command);
};

constexpr int kRemixLoaderWordCount = 6;
extern const RemixLoaderWord remixLoaderWords[kRemixLoaderWordCount];

// The loader word named so (exactly), or null.
const RemixLoaderWord* findRemixLoaderWord(const char* name);
