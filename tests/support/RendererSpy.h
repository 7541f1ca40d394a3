#pragma once

#include "core/Color.h"
#include "core/Frustum.h"
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "render/RenderState.h"
#include "render/RendererObserver.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Renderer;

// Records every request made of a real Renderer, through its observer, for protocol checks:
// which passes draw, what is bound when, the order of scene restarts, locks and draws, and
// which states are left pending. Pictures are checked by pixels, not here.
//
// Positions: mark() is the number of calls so far; the queries take a range [from, to) of
// marks (to -1: up to now). Tests may add notes of their own to the timeline (FakeMainPart
// notes each render it receives), which the sequences show among the calls.
//
// Objects (targets, textures, buffers) are shown by the names the test gives them with
// name(), or as #1, #2, ... in the order they first appear; a null object is "null".
class RendererSpy : public RendererObserver {
public:
    // A vertex as a triangle draw handed it over (with captureDraws on).
    struct DrawnVertex {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        std::uint32_t diffuse = 0;                    // 0 when the layout has none
        std::vector<std::pair<float, float>> uv;      // u and v of each texture set
    };
    struct Call {
        RendererRequest::Kind kind = RendererRequest::KIND_COUNT;
        bool isNote = false;
        std::string note;
        int index = 0;
        std::uint32_t value = 0;
        int stage = -1;
        bool refused = false;
        bool deferred = false;
        const void* object = nullptr;
        Matrix matrix;
        Frustum frustum;
        Color color;
        Quaternion plane;
        float depth = 0.0f;
        std::vector<DrawnVertex> vertices; // triangle draws, with captureDraws on
    };

    // Becomes the renderer's observer; the one it replaces comes back at destruction.
    explicit RendererSpy(Renderer* renderer);
    ~RendererSpy() override;
    RendererSpy(const RendererSpy&) = delete;
    RendererSpy& operator=(const RendererSpy&) = delete;

    void onRequest(const RendererRequest& request) override;
    void note(const std::string& text);
    void clear();
    // Triangle draws also keep a copy of their vertex buffer's vertices (read back at the draw).
    void captureDraws(bool on) { capturing = on; }

    int mark() const { return int(record.size()); }
    const std::vector<Call>& calls() const { return record; }
    std::vector<Call> between(int from, int to = -1) const;
    // The calls of one kind (notes excluded).
    std::vector<Call> find(RendererRequest::Kind kind, int from = 0, int to = -1) const;
    int count(RendererRequest::Kind kind, int from = 0, int to = -1) const;

    void name(const void* object, const std::string& text);
    // The object's name; an object seen for the first time gets the next number.
    std::string nameOf(const void* object) const;
    // One call as text: "renderState ZWRITEENABLE=0", "textureState 2 COLOROP=17",
    // "setTexture 0 source", "getTarget #1", "setTarget #1", "beginScene", "endScene",
    // "clear 3", "world 0", "view", "frustum", "textureTransform 1", "clipPlane 0",
    // "lock ZWRITEENABLE" / "unlock TEXTURE", "deferMode 0", "mirror 1", "create renderTarget #2",
    // "draw" / "draw deferred", "drawLines", "drawDeferred", "light 0 on", "disableLights",
    // "pixelShader 1", "pixelShaderConstant 0 1" (first register, count);
    // " refused" is appended when a lock ignored the request. Notes are their own text.
    std::string describe(const Call& call) const;
    // Descriptions of the calls of the given kinds and the notes; every call when kinds is empty.
    std::vector<std::string> sequence(int from = 0, int to = -1,
                                      std::initializer_list<RendererRequest::Kind> kinds = {}) const;
    // Targets, scene restarts, clears, draws and notes: the shape of a pass.
    std::vector<std::string> targetSequence(int from = 0, int to = -1) const;
    // The lock and unlock requests in order.
    std::vector<std::string> lockOrder(int from = 0, int to = -1) const;
    // Render-state requests in order, as (state, value); refused ones only when asked.
    std::vector<std::pair<int, std::uint32_t>> renderStates(int from = 0, int to = -1,
                                                            bool withRefused = false) const;
    // Whether any request (of any kind, or a note) was made in the range.
    bool anything(int from = 0, int to = -1) const { return !between(from, to).empty(); }

    // What is pending in the renderer now.
    std::uint32_t pendingRenderState(RenderState state) const;
    std::uint32_t pendingTextureState(int stage, TextureStageState state) const;
    int pendingDeferMode() const;

    static const char* renderStateName(int state);
    static const char* textureStateName(int state);
    static const char* changeableName(int index);

    Renderer* getRenderer() const { return renderer; }

private:
    Renderer* renderer;
    RendererObserver* previous;
    bool capturing = false;
    std::vector<Call> record;
    // Filled as objects appear (also by nameOf, for objects no request carried yet).
    mutable std::map<const void*, std::string> names;
    mutable int nextId = 1;
};
