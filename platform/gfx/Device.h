#pragma once

// The D3D8-shaped rendering device over one OpenGL 3.3 core context.
//
// What the layer emulates:
// - the fixed-function pipeline as generated GLSL, one cached program per state combination:
//   transforms, lighting (directional, point and spot lights, material, vertex colours), the
//   8-stage texture cascade with every operation, argument modifiers (complement, alpha
//   replicate), texture-coordinate generation and texture matrices, bump-env mapping with and
//   without luminance, dot-3, depth-compare lookups, alpha test, user clip planes in world space;
// - fog: vertex fog per vertex (with range fog), table fog per pixel from the camera-space depth
//   (start and end in camera units either way). Table fog takes precedence when both modes are set;
// - raster states: depth, blending, culling, fill mode, stencil (wrapping and clamping counters),
//   colour write masks, depth bias (in steps of the depth format asked for, whatever GL
//   allocated), multisampling;
// - the back buffer as a framebuffer of its own (read back after present), render targets and
//   cube faces, depth-stencil surfaces, whole-surface copies, texture formats GL lacks (16-bit
//   colour with 1-bit alpha, luminance du/dv), D3D's half-pixel centres and top-down rows; a
//   D16 depth buffer is kept at 24 bits (its data passes as 16-bit values), so that surfaces
//   a unit apart far from the camera do not tie;
// - buffers whose locks return the kept contents (a DISCARD lock keeps them too);
// - lost devices and failed resets (by test hooks), and one ps.1.4 program (the ramp read).
//
// What it leaves out: vertex blending by weight (layouts with weights are accepted), point sprites
// and point scaling, other pixel shaders and any vertex shader, rectangles in clear and copies,
// W-buffering, and fog on pre-transformed vertices.

#include "platform/gfx/FillCounter.h"
#include "platform/gfx/GfxTypes.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class BaseTexture;
class CubeTexture;
class Gfx;
class IndexBuffer;
class Surface;
class Texture;
class VertexBuffer;

// Device calls that the counting hook reports (the only call log the layer offers).
enum class DeviceCall {
    SetRenderState,
    SetTextureStageState,
    SetTransform,
    SetTexture,
    SetStreamSource,
    SetVertexShader,
    SetIndices,
    DrawIndexedPrimitive,
    DrawPrimitive,
    SetLight,
    LightEnable,
    SetMaterial,
    SetClipPlane,
    SetViewport,
    SetRenderTarget,
    Clear,
    Present,
    Reset,
    BeginScene,
    EndScene,
    SetPixelShader,
    SetPixelShaderConstant,
};
// a, b: the call's first two integer arguments (state/stage/index, or 0); value: the value set.
using DeviceCallHook = std::function<void(DeviceCall call, uint32_t a, uint32_t b, uint32_t value)>;

// Counters of the GL work behind the device, for benchmarks and cache tests.
struct DeviceStats {
    uint32_t programsLinked = 0;
    uint32_t programsCached = 0;
    uint32_t draws = 0;
    uint32_t uniformUploads = 0;       // uniform blocks handed to GL, in all
    uint64_t bufferBytes = 0;          // vertex and index bytes handed to GL, in all
    uint64_t bufferBytesLastFrame = 0; // the same, between the last two presents
    uint64_t bufferBytesAtPresent = 0; // bufferBytes when the last present was made
    uint32_t pacedFlushes = 0;         // flushes made between draws (setFlushInterval)
    uint32_t scenesHeld = 0;           // scenes whose fence the device held, in all (FenceKeeper)
    uint32_t fencesHeldNow = 0;        // fences held now, not yet let go
};

// The rendering device on one GL context. The back buffer is an off-screen framebuffer that the
// device owns (colour in the back-buffer format, optional depth-stencil and multisampling);
// present copies it to the window, and it keeps its pixels for read-back afterwards. Everything
// the fixed-function pipeline does is generated as GLSL from the current state and cached.
// Row 0 of every image, texture and target is its top row, as the engine's images are.
class Device {
public:
    uint32_t addRef();
    uint32_t release();

    HResult getDeviceCaps(Caps* caps) const;
    Gfx* getGfx() const;

    // Frame and device life.
    HResult testCooperativeLevel();
    HResult present();
    HResult reset(PresentParameters* parameters);
    HResult beginScene();
    HResult endScene();
    // Clears the whole view port (rects unsupported: pass 0, nullptr); ignores the write masks.
    HResult clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t argb, float z, uint32_t stencil);

    // States.
    HResult setRenderState(RenderStateType state, uint32_t value);
    HResult getRenderState(RenderStateType state, uint32_t* value) const;
    HResult setTextureStageState(uint32_t stage, TextureStageStateType state, uint32_t value);
    HResult getTextureStageState(uint32_t stage, TextureStageStateType state, uint32_t* value) const;
    HResult setTransform(uint32_t transform, const Matrix* matrix);
    HResult getTransform(uint32_t transform, Matrix* matrix) const;
    HResult setViewport(const Viewport* viewport);
    HResult getViewport(Viewport* viewport) const;
    // Plane (a, b, c, d) in world space; a point is kept where a x + b y + c z + d >= 0.
    HResult setClipPlane(uint32_t index, const float* plane);
    HResult getClipPlane(uint32_t index, float* plane) const;
    HResult setLight(uint32_t index, const Light* light);
    HResult getLight(uint32_t index, Light* light) const;
    HResult lightEnable(uint32_t index, bool enable);
    HResult getLightEnable(uint32_t index, bool* enable) const;
    HResult setMaterial(const Material* material);
    HResult getMaterial(Material* material) const;

    // Textures and targets.
    HResult setTexture(uint32_t stage, BaseTexture* texture);
    HResult getTexture(uint32_t stage, BaseTexture** texture) const;
    // Also resets the view port to the whole new target (depth 0..1).
    HResult setRenderTarget(Surface* color, Surface* depthStencil);
    HResult getRenderTarget(Surface** surface);
    HResult getDepthStencilSurface(Surface** surface);
    HResult getBackBuffer(uint32_t index, Surface** surface);
    HResult createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                          Texture** texture);
    HResult createCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format, Pool pool,
                              CubeTexture** texture);
    HResult createDepthStencilSurface(uint32_t width, uint32_t height, Format format, uint32_t multiSample,
                                      Surface** surface);
    // Whole-surface copy (rects unsupported: pass nullptr, 0, nullptr). Resolves multisampling.
    HResult copyRects(Surface* source, const Rect* sourceRects, uint32_t count, Surface* destination,
                      const Point* destinationPoints);
    // Read-back that does not wait for the drawing: startRead queues a copy of a 32-bit colour
    // surface's pixels into a pixel buffer and returns; finishRead takes the oldest queued copy
    // as 0xAARRGGBB words, top row first (width x height of the surface then; X8 formats read
    // with alpha 0xFF), waiting for GL to get there. The words are those copyRects into a
    // system-memory surface would give. At most maxPendingReads are queued; other formats and
    // surfaces without GL storage are refused (InvalidCall).
    static constexpr uint32_t kMaxPendingReads = 2;
    HResult startRead(Surface* surface);
    bool finishRead(uint32_t* argb, uint32_t width, uint32_t height);
    uint32_t pendingReads() const;

    // Geometry.
    HResult createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** buffer);
    HResult createIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IndexBuffer** buffer);
    HResult setStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride);
    // The vertex "shader" is always a flexible-vertex-format code.
    HResult setVertexShader(uint32_t fvf);
    HResult setIndices(IndexBuffer* buffer, uint32_t baseVertex);
    HResult drawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                 uint32_t primitiveCount);
    HResult drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount);

    // Pixel shaders: only the dependent ramp-read ps.1.4 program is recognised; anything else fails.
    HResult createPixelShader(const uint32_t* tokens, uint32_t* handle);
    HResult setPixelShader(uint32_t handle);
    HResult setPixelShaderConstant(uint32_t reg, const void* data, uint32_t count);
    HResult deletePixelShader(uint32_t handle);

    // Test and tool hooks.
    // The device reports DeviceLost for `lostQueries` cooperative-level queries (and presents),
    // then DeviceNotReset until a reset.
    void simulateDeviceLoss(uint32_t lostQueries);
    // The next `count` resets fail (the device stays not reset).
    void failNextResets(uint32_t count);
    void setCallHook(DeviceCallHook hook);
    // D3D samples pixel centres at integer coordinates; on by default.
    void setHalfPixelOffset(bool on);
    const DeviceStats& stats() const;
    // Fill counting, for benchmarks: off by default, and then it costs nothing. On, every draw
    // is counted by GL queries, which present reads (waiting for the frame to be drawn).
    void setFillCounting(bool on);
    bool isFillCounting() const;
    // The figures of the frame the last present closed, and its draws one by one.
    const FillCounts& lastFrameFill() const;
    const std::vector<DrawFill>& lastFrameDraws() const;
    // The tag of the draws that follow, in lastFrameDraws.
    void setFillTag(uint32_t tag);
    // Waits until GL has finished all drawing (benchmarks time whole frames with it).
    void finish();
    // While a frame is drawn, the queued draws are flushed to the rasteriser whenever the
    // drawing thread has queued for this long (FlushPacer); 0 never flushes between draws.
    void setFlushInterval(double milliseconds);
    double getFlushInterval() const;
    bool isHeadless() const;

private:
    friend class Gfx;
    friend class Surface;
    friend class BaseTexture;
    friend class GpuBuffer;
    struct State;

    Device();
    ~Device();
    HResult init(Gfx* gfx, void* window, uint32_t flags, const PresentParameters& parameters);
    void forgetSurface(Surface* surface);
    void forgetGl(unsigned texture, unsigned buffer);
    void forgetResource(class Resource* resource);
    bool prepareDraw();
    void uploadLevel(Surface* surface);
    void resolve(Surface* surface);
    bool readSurface(Surface* surface, uint32_t* argb);
    // Read-backs under way and spare pixel buffers go (GL current).
    void dropReads();

    std::unique_ptr<State> m;
    uint32_t m_refs = 1;
};

} // namespace platform
