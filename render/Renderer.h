#pragma once

#include "core/Array.h"
#include "core/Color.h"
#include "core/Frustum.h"
#include "core/Matrix.h"
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/SmartPtr.h"
#include "core/ViewPort.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/win/MessageQueue.h"
#include "render/DeferMaterial.h"
#include "render/DeferedObject.h"
#include "render/DeferedPrimitive.h"
#include "render/IndexBuffer.h"
#include "render/LightingMaterial.h"
#include "render/RenderState.h"
#include "render/RenderTexture.h"
#include "render/RendererCaps.h"
#include "render/RendererObserver.h"
#include "render/SortedBatches.h"
#include "render/TextureFormat.h"
#include "render/VertexBuffer.h"
#include "render/WindowDesc.h"
#include "render/culling/ViewCulling.h"

#include <cstdint>
#include <vector>

class CubeTexture;
class DepthTarget;
class Dot3Texture;
class Light;
class RenderTarget;
class SphereTexture;
class Texture;
class UVBumpTexture;
namespace platform {
class Device;
class Gfx;
} // namespace platform

// The engine's one device object. Everything that reaches the device goes through it: creation,
// the frame protocol, lost-device recovery, the engine's own render and stage states (pending
// values applied lazily before each draw), transforms, buffers, depth-sorted deferred drawing of
// blended triangles, and lights.
//
// Without a device (init failed, or never called) every operation is a harmless no-op.
//
// Spread over files by theme: Renderer.cpp (creation, caps, the observer's reports, construction
// and destruction), RendererFrame.cpp (scenes, clear, present, lost device, reset, full screen),
// RendererStates.cpp (pending values, the mirror, the frame defaults), RendererTransforms.cpp,
// RendererTargets.cpp (textures and targets, pixel shaders, the resource factories),
// RendererDrawing.cpp (indexed, deferred, lines, state blocks), RendererSorting.cpp (the sorted
// triangles' draws at the scene's end) and RendererLights.cpp (lights and material);
// RendererInternal.h holds what two of them share. What a list drawn at once leaves out, and why,
// is the room render/culling/ (ViewCulling, which the Renderer owns).
class Renderer : public Object {
public:
    // Snapshot of everything a deferred draw depends on.
    class CaptureStateBlock : public Object {
    public:
        Matrix world;
        Matrix camera;
        SmartPtr<RenderTexture> textures[RenderTexture::STAGE_COUNT];
        Array<int, RS_COUNT> renderStates;
        Array<int, TSS_COUNT> stageStates[RenderTexture::STAGE_COUNT];
    };

    enum { WORLD_MATRIX_COUNT = 256, STAGE_COUNT = RenderTexture::STAGE_COUNT };

    Renderer();
    ~Renderer() override;

    // The program-wide adapter object that the entry point creates; init takes it over and
    // the destructor releases it.
    static void setGlobalDirect3D(platform::Gfx* gfx);
    static platform::Gfx* getGlobalDirect3D();

    // Creates the device. False after the first fatal error (the Renderer then has no device).
    // A null window gives a headless device whose frames are only read back.
    bool init(platform::HWND window, int width, int height, bool fullScreen, bool stencil,
              bool softwareVertexProcessing, TextureFormat backBufferFormat, int adapter, int refreshRate,
              int antialias);
    bool hasDevice() const { return device != nullptr; }
    platform::Gfx* getDirect3D() const { return direct3D; }

    // Frame.
    void beginScene();
    void endScene();
    enum { CLEAR_TARGET = 1, CLEAR_ZBUFFER = 2, CLEAR_STENCIL = 4 };
    void clear(int flags, const Color& color, int unused, float depth);
    // True when the device is lost.
    bool present();
    // True while the frame must be skipped.
    bool respondToLostDevice();
    // True when the device was reset; render targets are re-created only then.
    bool reset();
    void resize(int width, int height);
    void setFullScreen(bool fullScreen, int width, int height, bool noReset);

    const RendererCaps& getCaps() const { return caps; }
    int getAdapter() const;
    const platform::Format* getAdapterFormat() const;
    bool isFullScreen() const;
    const WindowDesc& getWindowDesc() const { return *windowDesc; }

    // States.
    void setRenderState(RenderState state, uint32_t value);
    uint32_t getRenderState(RenderState state) const;
    void setTextureState(int stage, TextureStageState state, uint32_t value);
    uint32_t getTextureState(int stage, TextureStageState state) const;
    void setStateChangeable(int index, bool changeable);
    bool isStateChangeable(int index) const;
    void setDeferMode(int mode);
    int getDeferMode() const { return deferMode; }
    void setMirror(bool on);
    bool isMirror() const { return mirror; }
    void applyRenderStates();
    void applyTextureStates();
    // Requests the default stage states of all stages (wrapped addressing, black border, linear
    // filters, stage 0 texture x diffuse, the others off) and forgets the applied values.
    void resetTextureStates();

    // Transforms.
    void setObjectTransform(const Matrix& matrix, int index);
    Matrix getObjectTransform(int index) const;
    void setGlobalObjectTransform(const Matrix& matrix) { globalObjectTransform = matrix; }
    Matrix getGlobalObjectTransform() const { return globalObjectTransform; }
    void setGlobalViewTransform(const Matrix& matrix) { globalViewTransform = matrix; }
    Matrix getGlobalViewTransform() const { return globalViewTransform; }
    // Takes a camera (placement) matrix; the device gets the inverse of camera x global view.
    void setViewTransform(const Matrix& camera);
    Matrix getViewTransform() const { return viewMatrix; }
    void setFrustum(const Frustum& frustum);
    Frustum getFrustum() const { return frustum; }
    void setViewPort(const ViewPort& viewPort);
    ViewPort getViewPort() const { return viewPort; }
    float getAspectRatio() const { return aspectRatio; }
    // The projection of a frustum in a view of the given width / height. The frustum's
    // vertical extent is scaled by height / width, so a square facing the camera stays square.
    static Matrix projectionFor(const Frustum& frustum, float aspectRatio);
    Matrix getProjection() const { return projectionFor(frustum, aspectRatio); }
    void setTextureTransform(const Matrix& matrix, int stage);
    void setClipPlane(int index, const Quaternion& plane);

    // Textures and targets.
    void setTexture(int stage, RenderTexture* texture);
    void setTarget(RenderTarget* target);
    SmartPtr<RenderTarget> getTarget();
    void addRenderTarget(RenderTarget* target);
    void removeRenderTarget(RenderTarget* target);
    // Render-out's read-back one frame late: startFrameRead asks for the pixels of the current
    // target and returns without waiting for the drawing where the device can (a 32-bit target);
    // takeFrameRead puts the oldest picture asked for into picture, waiting if need be (false,
    // and picture untouched, when none is pending or the read failed, which is reported). The
    // picture is made anew only when its size differs, so a caller that keeps one makes it once.
    // Each picture is what getTarget()->getImage(0) gives at the request, and the renderer is
    // left as that leaves it. At most getMaxPendingFrameReads requests wait on the device; more
    // are read at once, the slow way.
    void startFrameRead();
    bool takeFrameRead(Image& picture);
    int getPendingFrameReads() const { return int(pendingFrameReads.size()); }
    int getMaxPendingFrameReads() const;
    int getRenderTargetCount() const { return renderTargets.getSize(); }
    RenderTarget* getRenderTargetAt(int i) const { return renderTargets[i]; }

    // The pixel-shader program of the image process (see platform/gfx/ShaderTokens.h for
    // the token stream): a handle, or 0 when the device refuses the program. Handle 0 given
    // to setPixelShader goes back to the stage cascade.
    uint32_t createPixelShader(const uint32_t* tokens);
    void setPixelShader(uint32_t handle);
    void setPixelShaderConstant(int reg, const float* values, int count);
    void deletePixelShader(uint32_t handle);

    // Factories.
    SmartPtr<VertexBuffer> createVertexBuffer();
    SmartPtr<IndexBuffer> createIndexBuffer();
    SmartPtr<RenderTarget> createRenderTarget();
    SmartPtr<DepthTarget> createDepthTarget();
    SmartPtr<Texture> createTexture();
    SmartPtr<SphereTexture> createSphereTexture();
    SmartPtr<CubeTexture> createCubeTexture();
    SmartPtr<Dot3Texture> createDot3Texture();
    SmartPtr<UVBumpTexture> createUVBumpTexture();

    // Drawing: triangle lists (blended ones deferred while the defer mode is not 0) and
    // line lists (never deferred). A count of -1 means up to the end of the index buffer. A
    // triangle list drawn at once reaches the device only in the runs of its triangles that can
    // change a pixel (render/culling/, ViewCulling): nothing that lies wholly beyond one side of
    // the view, or that only adds the black of a linear fog it lies wholly past, is handed on (the
    // states of a list left out wait for the next draw, as they would have been set).
    void drawIndexedTriangles(const SmartPtr<VertexBuffer>& vb, const SmartPtr<IndexBuffer>& ib, int first,
                              int count);
    void drawIndexedLines(const SmartPtr<VertexBuffer>& vb, const SmartPtr<IndexBuffer>& ib, int first, int count);
    // Draws the deferred triangles far to near, then the deferred objects (endScene does this).
    void drawDeferred();

    // Lights and material.
    void setMaterial(const LightingMaterial& material);
    const LightingMaterial& getMaterial() const { return currentMaterial; }
    void disableLights();
    void enableLights();
    void updateLights();
    // Slot bookkeeping for Light: the first free slot (growing the table), and freeing it.
    int takeLightSlot(Light* light);
    void releaseLightSlot(int slot);
    Light* getLightInSlot(int slot) const;

    // The observer told of every request (null: none, the default). Not owned.
    void setObserver(RendererObserver* newObserver) { observer = newObserver; }
    RendererObserver* getObserver() const { return observer; }

    // Set by effects that render a mirrored picture: the view matrix's y column is negated.
    bool viewFlipY = false;

    // Triangles handed to drawIndexedTriangles in this frame (the application zeroes it).
    static int facesDrawn;
    // Device resets since start (the entry point zeroes it).
    static int deviceResetCount;

private:
    // The device stays inside the renderer's own library: effects and modes draw through the
    // calls above. The resources that wrap device objects, and the tests' access
    // (tests/support/RendererTestAccess.h), are the only others that reach it.
    friend class CubeRenderTarget;
    friend class CubeTexture;
    friend class DepthTarget;
    friend class IndexBuffer;
    friend class Light;
    friend class RenderTarget;
    friend class RendererTestAccess;
    friend class Texture;
    friend class VertexBuffer;
    platform::Device* getDevice() const { return device; }

    bool checkWindowedDevice(platform::PresentParameters& pp);
    bool checkFullScreenDevice(platform::PresentParameters& pp);
    bool checkDepthFormat(platform::PresentParameters& pp, platform::Format format);
    bool createDevice(platform::PresentParameters& pp, int adapter);
    void readCaps();
    void resetRenderStates();
    void applyRenderState(int state, uint32_t value);
    void setTextureStateP(int stage, int state, uint32_t value);
    int captureState();
    void restoreState(int slot);
    void releaseStateBlock(int slot);
    void resetDeferredLists();
    void deferTriangles(const SmartPtr<VertexBuffer>& vb, const SmartPtr<IndexBuffer>& ib, int first, int count);
    // The matrices the device is given for an object matrix and a camera: what setObjectTransform
    // and setViewTransform hand it (the sorter measures its snapshots' triangles by their stored
    // world matrix and deviceView of their camera).
    Matrix deviceWorld(const Matrix& object) const;
    Matrix deviceView(const Matrix& camera) const;
    // Hands the device a world matrix as it is, the global object transform already in it (a
    // stored world matrix put back), and stores it.
    void setWorldMatrix(const Matrix& world, int index);
    void drawSortedPrimitives();
    // Per deferred material: the kind of draw it can share (the same vertices and state snapshot).
    void sortKinds(std::vector<int>& kinds) const;
    // The pixels of the view port (width x height) a deferred triangle may touch, as x0, y0, x1, y1.
    struct SortedFootprints;
    void footprint(const SortedFootprints& space, const DeferedPrimitive& primitive, int* rect) const;
    // Whether the device has a texture on the stage, whatever the bound-texture record says.
    bool deviceHoldsTexture(int stage) const;

    platform::Gfx* direct3D = nullptr;
    platform::Device* device = nullptr;
    Frustum frustum;
    ViewPort viewPort{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    float aspectRatio = 1.0f;
    Matrix viewMatrix;
    Matrix worldMatrices[WORLD_MATRIX_COUNT];
    LightingMaterial currentMaterial;
    uint32_t pendingRenderStates[RS_COUNT];
    uint32_t appliedRenderStates[RS_COUNT];
    uint32_t pendingStageStates[STAGE_COUNT][TSS_COUNT];
    uint32_t appliedStageStates[STAGE_COUNT][TSS_COUNT];
    // Whether the applied value is what the device holds. Kept apart from the value so that a
    // default with all bits set (the stencil masks) is still sent after an invalidation.
    bool renderStateKnown[RS_COUNT];
    bool stageStateKnown[STAGE_COUNT][TSS_COUNT];
    RendererCaps caps;
    WindowDesc* windowDesc;
    Array<RenderTarget*> renderTargets;
    Array<DeferMaterial> deferMaterials;
    Array<DeferedPrimitive> deferedPrimitives;
    Array<DeferedObject> deferedObjects;
    Array<SmartPtr<CaptureStateBlock>> stateBlocks;
    // The sorted triangles' indices, refilled once per scene end (dynamic, kept between frames).
    SmartPtr<IndexBuffer> sortedIndices;
    // Groups the sorted triangles into draws (its storage kept between frames).
    SortedBatches sortedBatches;
    // Leaves out of a list drawn at once what cannot change a pixel; keeps its measured boxes.
    ViewCulling culling;
    bool changeable[CHANGEABLE_COUNT];
    int deferMode = 0;
    float minDepth = 100000.0f;
    float maxDepth = 0.0f;
    Array<Light*> lightSlots;
    Matrix globalObjectTransform;
    Matrix globalViewTransform;
    bool mirror = false;
    // Frame reads asked for, oldest first: a picture read at once, or the size of one the
    // device is still copying.
    struct FrameRead {
        SmartPtr<Image> picture;
        int width = 0;
        int height = 0;
    };
    std::vector<FrameRead> pendingFrameReads;

    // Requests are reported while no QuietRequests (the Renderer's own work) is open.
    struct QuietRequests;
    void notify(const RendererRequest& request) const;
    void notify(RendererRequest::Kind kind, int index = 0, uint32_t value = 0) const;
    // getTarget without the report: targets that follow the back buffer's formats use it.
    SmartPtr<RenderTarget> wrapDeviceBuffers();
    RendererObserver* observer = nullptr;
    int quietDepth = 0;
};
