#pragma once

#include "core/SmartPtr.h"
#include "render/CubeTexture.h"

class Renderer;
class String;

// An environment cube made from one picture: the same picture, scaled to 256 x 256, on all six
// faces, with mip levels, in the program's texture format. Effects that reflect a single
// picture make their cube this way instead of loading six face files.
class PictureCubeMap {
public:
    enum { EDGE = 256 };
    // A missing picture gives black faces (the image loader's rule).
    static SmartPtr<CubeTexture> make(Renderer* renderer, const String& picture);
};
