/*
 * Implements an environment cube map: six CPU face images, a managed device cube texture, and
 * stage states that make the stage look up the camera-space reflection vector with three
 * coordinates. create makes the device cube and six fresh square face images. Callers then fill
 * the images, and finalize copies each face and its successive half-size reductions into the
 * cube's mip levels. Each transform update combines a camera rotation from SphereTexture with the
 * stored matrix.
 */
#include "render/CubeTexture.h"

#include "core/Debug.h"
#include "platform/gfx/CubeTexture.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "render/Renderer.h"
#include "render/SphereTexture.h"
#include "render/Texture.h"

CubeTexture::CubeTexture(Renderer* owner) : renderer(owner) {}

CubeTexture::~CubeTexture()
{
    if (cube) {
        cube->release();
        cube = nullptr;
    }
    for (SmartPtr<Image>& face : faces)
        face.release();
}

platform::BaseTexture* CubeTexture::getD3DTexture() { return cube; }

SmartPtr<Image> CubeTexture::getImage(int face)
{
    // An out-of-range face gives an empty pointer.
    if (face < 0 || face >= FACE_COUNT)
        return SmartPtr<Image>();
    return faces[face];
}

void CubeTexture::setImage(int face, const SmartPtr<Image>& image)
{
    if (face >= 0 && face < FACE_COUNT)
        faces[face] = image;
}

void CubeTexture::applyStageStates(int stage)
{
    if (!renderer)
        return;
    renderer->setTextureState(stage, TSS_TEXCOORDINDEX, TCI_CAMERASPACEREFLECTIONVECTOR);
    renderer->setTextureState(stage, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT3);
}

void CubeTexture::resetStageStates(int stage)
{
    if (!renderer)
        return;
    renderer->setTextureState(stage, TSS_TEXCOORDINDEX, TCI_PASSTHRU);
    renderer->setTextureState(stage, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE);
    renderer->setTextureTransform(Matrix(), stage);
}

void CubeTexture::updateTextureTransform(int stage)
{
    if (!renderer)
        return;
    // The rotation SphereTexture returns for the current viewRelative setting is multiplied by the
    // stored matrix on every update.
    renderer->setTextureTransform(SphereTexture::cameraRotation(renderer, viewRelative) * matrix, stage);
}

void CubeTexture::setViewRelative(bool on)
{
    viewRelative = on;
    unbind();
}

void CubeTexture::create(int edge, bool wantMipmaps, TextureFormat newFormat)
{
    if (edge <= 0 || (edge & (edge - 1)) != 0)
        fatalError("CubeTexture::create - size must be power of two");
    if (cube) {
        cube->release();
        cube = nullptr;
    }
    platform::Device* device = renderer ? renderer->getDevice() : nullptr;
    // Level count 0 requests a full mip chain and 1 only the top level. Without a device, cube
    // stays null, but the images are still made below, and finalize then skips uploading.
    if (device && (edge <= 0 ||
                   platform::failed(device->createCubeTexture(uint32_t(edge), wantMipmaps ? 0 : 1, 0,
                                                              newFormat.getD3DFormat(), platform::Pool::Managed,
                                                              &cube)))) {
        cube = nullptr;
        fatalError("CubeTexture::create - couldn't create");
    }
    // Every create replaces all six face images with new blank edge x edge images, dropping any
    // earlier ones.
    for (SmartPtr<Image>& face : faces) {
        face = new Image();
        if (edge > 0)
            face->allocate(edge, edge);
    }
    format = newFormat;
    mipmaps = wantMipmaps;
}

void CubeTexture::finalize()
{
    for (int face = 0; face < FACE_COUNT; ++face) {
        // A face that was never filled is reported, and the remaining faces still upload.
        if (!faces[face] || faces[face]->isEmpty()) {
            fatalError("CubeTexture::finalize - texture not initialized");
            continue;
        }
        if (!cube)
            continue;
        const platform::CubeFace d3dFace = platform::CubeFace(face);
        // The cube's actual format, turned into the engine's format index, decides how
        // copyTextureUp packs the pixels.
        const int index = TextureFormat::fromD3DFormat(cube->format());
        // A clone is halved level by level, so the face image itself stays full size; for example,
        // edge 256 gives 256, 128 and so on down to 1, over nine levels.
        Image* current = faces[face]->clone();
        const uint32_t levelCount = cube->getLevelCount();
        for (uint32_t level = 0; level < levelCount; ++level) {
            if (level > 0) {
                Image* half = current->halfSize();
                delete current;
                current = half;
            }
            platform::Surface* surface = nullptr;
            if (platform::failed(cube->getCubeMapSurface(d3dFace, level, &surface)) || !surface) {
                fatalError("CubeTexture::finalize - couldn't get surface");
                // Only this level is skipped; the halving has already happened, so later levels
                // stay in step.
                continue;
            }
            // A face image of another size would write past the surface.
            if (uint32_t(current->getWidth()) != surface->width() ||
                uint32_t(current->getHeight()) != surface->height()) {
                fatalError("CubeTexture::finalize - some problem with sizes");
                surface->release();
                // A size mismatch abandons the rest of this face's chain.
                break;
            }
            platform::LockedRect locked{};
            if (platform::failed(surface->lockRect(&locked, nullptr, 0)) || !locked.bits) {
                fatalError("CubeTexture::finalize - couldn't lock");
                surface->release();
                continue;
            }
            // Rows are written using the locked pitch, which can be wider than one row of pixels.
            Texture::copyTextureUp(*current, locked.bits, locked.pitch, index);
            surface->unlockRect();
            surface->release();
        }
        delete current;
    }
}
