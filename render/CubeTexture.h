#pragma once

#include "core/Image.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "render/RenderTexture.h"
#include "render/TextureFormat.h"

class Renderer;
namespace platform {
class CubeTexture;
}

// An environment cube looked up with the camera-space reflection vector. Six face images,
// numbered -X, +X, -Y, +Y, -Z, +Z; finalize uploads each face with its whole mip chain, made
// from the face image at that time.
class CubeTexture : public RenderTexture {
public:
    enum { FACE_COUNT = 6 };
    enum Face { NEGATIVE_X = 0, POSITIVE_X, NEGATIVE_Y, POSITIVE_Y, NEGATIVE_Z, POSITIVE_Z };

    explicit CubeTexture(Renderer* renderer);
    ~CubeTexture() override;

    platform::BaseTexture* getD3DTexture() override;
    SmartPtr<Image> getImage(int face) override;
    int getImageCount() override { return FACE_COUNT; }
    void applyStageStates(int stage) override;
    void resetStageStates(int stage) override;
    void updateTextureTransform(int stage) override;

    // The edge should be a power of two (reported, then created all the same).
    void create(int edge, bool mipmaps, TextureFormat format);
    // Uploads every face with its mip chain; a missing face is reported and skipped.
    void finalize();

    void setImage(int face, const SmartPtr<Image>& image);
    // Unbinds from every stage, so that the next binding applies the new transform.
    void setViewRelative(bool on);
    bool isViewRelative() const { return viewRelative; }
    void setMatrix(const Matrix& m) { matrix = m; }
    const Matrix& getMatrix() const { return matrix; }
    const TextureFormat& getFormat() const { return format; }

private:
    SmartPtr<Image> faces[FACE_COUNT];
    platform::CubeTexture* cube = nullptr;
    Renderer* renderer;
    TextureFormat format;
    bool mipmaps = false;
    Matrix matrix;
    bool viewRelative = false;
};
