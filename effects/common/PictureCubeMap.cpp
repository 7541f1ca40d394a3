/*
 * Builds a mipmapped cube texture at EDGE x EDGE in the default format by putting one picture on
 * every face, then finalizes it.
 */
#include "effects/common/PictureCubeMap.h"

#include "core/Image.h"
#include "core/String.h"
#include "render/Renderer.h"
#include "render/TextureFormat.h"

SmartPtr<CubeTexture> PictureCubeMap::make(Renderer* renderer, const String& picture)
{
    SmartPtr<CubeTexture> cube = renderer->createCubeTexture();
    cube->create(EDGE, true, defaultTextureFormat);
    for (int face = 0; face < CubeTexture::FACE_COUNT; ++face) {
        // The picture is loaded again for each face, asked for at the cube's edge size so the blit
        // at 0, 0 fills it.
        SmartPtr<Image> image = loadImage(picture, nullptr, EDGE, EDGE);
        // A face with no image is skipped; the others still get the picture.
        if (SmartPtr<Image> target = cube->getImage(face))
            target->blit(*image, 0, 0);
    }
    cube->finalize();
    return cube;
}
