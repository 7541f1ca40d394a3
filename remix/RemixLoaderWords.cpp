/*
 * Lists the script words the remix loader runs at load time, each with its pass and handling Remix
 * member, and finds one by exact name.
 */
#include "remix/RemixLoaderWords.h"

#include "remix/Remix.h"

#include <cstring>

const RemixLoaderWord remixLoaderWords[kRemixLoaderWordCount] = {
    {"deutsch", RemixLoaderWord::PAIRS, &Remix::deutschWord},
    {"loadScene", RemixLoaderWord::IN_ORDER, &Remix::loadSceneWord},
    {"loadImages", RemixLoaderWord::IN_ORDER, &Remix::loadImagesWord},
    {"setNextMarker", RemixLoaderWord::IN_ORDER, &Remix::setNextMarkerWord},
    {"setMarker", RemixLoaderWord::IN_ORDER, &Remix::setMarkerWord},
    {"seed", RemixLoaderWord::IN_ORDER, &Remix::seedWord},
};

const RemixLoaderWord* findRemixLoaderWord(const char* name)
{
    // A null name finds nothing. Otherwise a linear case-sensitive strcmp search returns the first
    // match.
    if (!name)
        return nullptr;
    for (const RemixLoaderWord& word : remixLoaderWords)
        if (std::strcmp(word.name, name) == 0)
            return &word;
    return nullptr;
}
