// The Renderer's transforms: object, view, projection, view port, texture transforms and clip planes.

#include "render/RendererInternal.h"

#include "core/Debug.h"
#include "platform/gfx/Device.h"
#include "render/DeviceMatrix.h"

#include <cmath>

namespace {

// Rounds halves upward: 2.5 gives 3 and -2.5 gives -2.
int roundToInt(float v) { return int(std::floor(v + 0.5f)); }

} // namespace

void Renderer::setObjectTransform(const Matrix& matrix, int index)
{
    if (observer) {
        RendererRequest request(RendererRequest::OBJECT_TRANSFORM, index);
        request.matrix = &matrix;
        notify(request);
    }
    // The observer hears of an out-of-range index before it is dropped.
    if (index < 0 || index >= WORLD_MATRIX_COUNT)
        return;
    setWorldMatrix(deviceWorld(matrix), index);
}

void Renderer::setWorldMatrix(const Matrix& world, int index)
{
    if (device) {
        const platform::Matrix m = DeviceMatrix::to(world);
        if (platform::failed(device->setTransform(platform::transformWorld(uint32_t(index)), &m)))
            fatalError("Renderer::setObjectTransform - unknown errrrrrooorrr");
    }
    // The stored matrix is the device-space world, the object matrix times the global object
    // transform. getObjectTransform returns it, and it is stored even without a device.
    worldMatrices[index] = world;
}

Matrix Renderer::deviceWorld(const Matrix& object) const { return object * globalObjectTransform; }

Matrix Renderer::deviceView(const Matrix& camera) const
{
    Matrix m = camera * globalViewTransform;
    // With viewFlipY, the second column is negated before the inversion.
    if (viewFlipY)
        for (int row = 0; row < 4; ++row)
            m.m[row][1] = -m.m[row][1];
    // The camera's placement is inverted to give the view matrix. viewMatrix keeps the camera as
    // it was passed.
    m.invert();
    return m;
}

Matrix Renderer::getObjectTransform(int index) const
{
    if (index < 0 || index >= WORLD_MATRIX_COUNT)
        return Matrix();
    return worldMatrices[index];
}

void Renderer::setViewTransform(const Matrix& camera)
{
    if (observer) {
        RendererRequest request(RendererRequest::VIEW_TRANSFORM);
        request.matrix = &camera;
        notify(request);
    }
    const Matrix m = deviceView(camera);
    if (device) {
        const platform::Matrix d = DeviceMatrix::to(m);
        device->setTransform(platform::TransformView, &d);
    }
    viewMatrix = camera;
}

void Renderer::setFrustum(const Frustum& newFrustum)
{
    if (observer) {
        RendererRequest request(RendererRequest::FRUSTUM);
        request.frustum = &newFrustum;
        notify(request);
    }
    const Matrix projection = projectionFor(newFrustum, aspectRatio);
    if (device) {
        const platform::Matrix d = DeviceMatrix::to(projection);
        device->setTransform(platform::TransformProjection, &d);
    }
    frustum = newFrustum;
}

Matrix Renderer::projectionFor(const Frustum& frustum, float aspectRatio)
{
    // The aspect ratio is width / height; the projection scales the vertical extent, which
    // must shrink in a wide view.
    Matrix projection;
    // Example: a 16:9 view has an aspect ratio of about 1.78 and passes about 0.56. A non-positive
    // ratio passes 1.
    projection.setProjection(frustum, aspectRatio > 0.0f ? 1.0f / aspectRatio : 1.0f);
    return projection;
}

void Renderer::setViewPort(const ViewPort& newViewPort)
{
    const int x = roundToInt(newViewPort.x);
    const int y = roundToInt(newViewPort.y);
    const int w = roundToInt(newViewPort.width);
    const int h = roundToInt(newViewPort.height);
    if (device) {
        // Negative rounded values reach the device as 0, but the view port is stored as it was
        // passed.
        platform::Viewport vp{uint32_t(x < 0 ? 0 : x), uint32_t(y < 0 ? 0 : y), uint32_t(w < 0 ? 0 : w),
                              uint32_t(h < 0 ? 0 : h), newViewPort.minZ, newViewPort.maxZ};
        device->setViewport(&vp);
    }
    viewPort = newViewPort;
    // A zero height keeps the previous aspect ratio, which is computed from the rounded sizes.
    if (h != 0)
        aspectRatio = float(w) / float(h);
    // The stored frustum is re-sent inside a QuietRequests scope, so its projection follows the
    // new aspect ratio.
    QuietRequests quiet(*this);
    setFrustum(frustum);
}

void Renderer::setTextureTransform(const Matrix& matrix, int stage)
{
    if (observer) {
        RendererRequest request(RendererRequest::TEXTURE_TRANSFORM);
        request.stage = stage;
        request.matrix = &matrix;
        notify(request);
    }
    if (!device || stage < 0 || stage >= STAGE_COUNT)
        return;
    const platform::Matrix d = DeviceMatrix::to(matrix);
    device->setTransform(platform::transformTexture(uint32_t(stage)), &d);
}

void Renderer::setClipPlane(int index, const Quaternion& plane)
{
    if (observer) {
        RendererRequest request(RendererRequest::CLIP_PLANE, index);
        request.plane = &plane;
        notify(request);
    }
    if (!device)
        return;
    const float p[4] = {plane.x, plane.y, plane.z, plane.w};
    // A negative index or a failed device call is fatal.
    if (index < 0 || platform::failed(device->setClipPlane(uint32_t(index), p)))
        fatalError("Renderer::setClipPlane - failed dunno why");
}
