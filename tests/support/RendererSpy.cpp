/*
 * Records every request the observed renderer reports as a Call, interleaved with text notes a
 * test adds, and turns windows of that record into strings and lists for assertions. The
 * constructor installs the spy as the renderer's observer and remembers the previous observer, and
 * the destructor puts that one back, so nested spies must be destroyed in reverse order. Queries
 * take a [from, to) range of record indexes, clamped by between. Objects get stable names, either
 * given through name() or numbered from a counter in the order they first appear. The pending*
 * readers ask the renderer for its current state instead of looking at the record.
 */
#include "tests/support/RendererSpy.h"

#include "render/Renderer.h"
#include "render/VertexBuffer.h"

#include <cstring>

namespace {

// Indexed by RenderState value, so the order must follow that enumeration. Sizing by RS_COUNT
// makes surplus names a compile error, while missing names stay null and print as numbers.
const char* const kRenderStateNames[RS_COUNT] = {
    "ZWRITEENABLE",  "ZFUNC",         "ZBIAS",        "CULLMODE",        "LIGHTING",        "SHADEMODE",
    "FILLMODE",      "AMBIENT",       "ALPHATESTENABLE", "SRCBLEND",     "DESTBLEND",       "ALPHABLENDENABLE",
    "BLENDOP",       "VERTEXBLEND",   "INDEXEDVERTEXBLENDENABLE", "POINTSPRITEENABLE", "POINTSIZE",
    "POINTSCALEENABLE", "POINTSIZE_MIN", "POINTSIZE_MAX", "POINTSCALE_A", "POINTSCALE_B", "POINTSCALE_C",
    "TEXTUREFACTOR", "SPECULARENABLE", "CLIPPLANEENABLE", "NORMALIZENORMALS", "LOCALVIEWER", "STENCILENABLE",
    "STENCILFAIL",   "STENCILZFAIL",  "STENCILPASS",  "STENCILFUNC",     "STENCILREF",      "STENCILMASK",
    "STENCILWRITEMASK", "FOGENABLE",  "FOGCOLOR",     "FOGVERTEXMODE",   "RANGEFOGENABLE",  "FOGSTART",
    "FOGEND",        "ALPHATESTENABLE2", "ALPHAFUNC",  "ALPHAREF",        "COLORWRITEENABLE", "MULTISAMPLEANTIALIAS",
};

// Indexed by texture stage state value, with the same rule as the render state names.
const char* const kTextureStateNames[TSS_COUNT] = {
    "ADDRESSU", "ADDRESSV",      "ADDRESSW",     "BORDERCOLOR",  "MAGFILTER",    "MINFILTER",   "MIPFILTER",
    "MIPMAPLODBIAS", "TEXCOORDINDEX", "TEXTURETRANSFORMFLAGS", "COLOROP", "ALPHAOP", "COLORARG1", "COLORARG2",
    "ALPHAARG1", "ALPHAARG2",    "BUMPENVMAT00", "BUMPENVMAT01", "BUMPENVMAT10", "BUMPENVMAT11",
};

// Indexed by a CREATE request's index, from 0 up to RendererRequest::UV_BUMP_TEXTURE.
const char* const kCreatedNames[] = {"vertexBuffer", "indexBuffer",   "renderTarget", "depthTarget",  "texture",
                                     "sphereTexture", "cubeTexture", "dot3Texture",  "uvBumpTexture"};

// The vertices of a buffer as a draw is about to use them.
std::vector<RendererSpy::DrawnVertex> readVertices(VertexBuffer& buffer)
{
    std::vector<RendererSpy::DrawnVertex> out;
    const VertexBufferFormat& format = buffer.getFormat();
    const std::uint8_t* data = buffer.lock(0, -1, true);
    // If the buffer cannot be locked, the draw is recorded with no vertices.
    if (!data)
        return out;
    const auto floatAt = [](const std::uint8_t* p, int offset) {
        float f;
        std::memcpy(&f, p + offset, sizeof f);
        return f;
    };
    for (int i = 0; i < buffer.getVertexCount(); ++i) {
        const std::uint8_t* v = data + size_t(i) * size_t(format.getVertexSize());
        RendererSpy::DrawnVertex vertex;
        // A negative offset means the format has no such field, and the vertex keeps its default
        // values there.
        if (format.getPositionOffset() >= 0) {
            vertex.x = floatAt(v, format.getPositionOffset());
            vertex.y = floatAt(v, format.getPositionOffset() + 4);
            vertex.z = floatAt(v, format.getPositionOffset() + 8);
        }
        if (format.getDiffuseOffset() >= 0)
            std::memcpy(&vertex.diffuse, v + format.getDiffuseOffset(), sizeof vertex.diffuse);
        for (int set = 0; set < format.getTexCoordCount(); ++set) {
            const int offset = format.getTexCoordOffset(set);
            const int size = format.getTexCoordSize(set);
            // A one-component texture coordinate set gets 0 as its second value.
            vertex.uv.emplace_back(floatAt(v, offset), size > 1 ? floatAt(v, offset + 4) : 0.0f);
        }
        out.push_back(vertex);
    }
    buffer.unLock();
    return out;
}

std::string numbered(const char* name, int value)
{
    // Unnamed values print as their number, e.g. render state 99 set to 1 reads "renderState
    // 99=1".
    return name ? std::string(name) : std::to_string(value);
}

} // namespace

// The previous observer is read before setObserver replaces it, so the destructor can restore it.
RendererSpy::RendererSpy(Renderer* observed) : renderer(observed), previous(observed->getObserver())
{
    renderer->setObserver(this);
}

RendererSpy::~RendererSpy() { renderer->setObserver(previous); }

const char* RendererSpy::renderStateName(int state)
{
    return state >= 0 && state < RS_COUNT ? kRenderStateNames[state] : nullptr;
}

const char* RendererSpy::textureStateName(int state)
{
    return state >= 0 && state < TSS_COUNT ? kTextureStateNames[state] : nullptr;
}

const char* RendererSpy::changeableName(int index)
{
    switch (index) {
    case CHANGEABLE_DEFERMODE:
        return "DEFERMODE";
    case CHANGEABLE_TEXTURE:
        return "TEXTURE";
    case CHANGEABLE_STAGESTATES:
        return "STAGESTATES";
    default:
        // The three special indices are matched first; every other index is named as a render
        // state.
        return renderStateName(index);
    }
}


void RendererSpy::onRequest(const RendererRequest& request)
{
    Call call;
    call.kind = request.kind;
    call.index = request.index;
    call.value = request.value;
    call.stage = request.stage;
    call.refused = request.refused;
    call.deferred = request.deferred;
    call.object = request.object;
    // The pointed-to values are stored, not the pointers; absent ones leave the Call's defaults.
    if (request.matrix)
        call.matrix = *request.matrix;
    if (request.frustum)
        call.frustum = *request.frustum;
    if (request.color)
        call.color = *request.color;
    if (request.plane)
        call.plane = *request.plane;
    call.depth = request.depth;
    // Vertices are read only while capturing and only for triangle draws, whose object must then
    // be a VertexBuffer.
    if (capturing && request.kind == RendererRequest::DRAW_TRIANGLES && request.object)
        call.vertices = readVertices(*const_cast<VertexBuffer*>(static_cast<const VertexBuffer*>(request.object)));
    // Called for its side effect: objects are numbered in the order requests bring them, not the
    // order a test later describes them.
    nameOf(call.object);
    record.push_back(call);
}

void RendererSpy::note(const std::string& text)
{
    Call call;
    call.isNote = true;
    call.note = text;
    record.push_back(call);
}

void RendererSpy::clear() { record.clear(); }

std::vector<RendererSpy::Call> RendererSpy::between(int from, int to) const
{
    // A negative or too large `to` means up to mark(), and a negative `from` means 0; over 5
    // calls, between(2, -1) yields calls 2, 3 and 4.
    const int end = to < 0 || to > mark() ? mark() : to;
    std::vector<Call> out;
    for (int i = from < 0 ? 0 : from; i < end; ++i)
        out.push_back(record[size_t(i)]);
    return out;
}

std::vector<RendererSpy::Call> RendererSpy::find(RendererRequest::Kind kind, int from, int to) const
{
    std::vector<Call> out;
    for (const Call& call : between(from, to))
        if (!call.isNote && call.kind == kind)
            out.push_back(call);
    return out;
}

int RendererSpy::count(RendererRequest::Kind kind, int from, int to) const { return int(find(kind, from, to).size()); }

void RendererSpy::name(const void* object, const std::string& text) { names[object] = text; }

std::string RendererSpy::nameOf(const void* object) const
{
    if (!object)
        return "null";
    const auto it = names.find(object);
    if (it != names.end())
        return it->second;
    // Null reads "null" without using up a number, and a fresh object keeps its number for all
    // later descriptions.
    return names[object] = "#" + std::to_string(nextId++);
}

std::string RendererSpy::describe(const Call& call) const
{
    if (call.isNote)
        return call.note;
    using R = RendererRequest;
    std::string text;
    switch (call.kind) {
    case R::RENDER_STATE:
        text = "renderState " + numbered(renderStateName(call.index), call.index) + "=" + std::to_string(call.value);
        break;
    case R::TEXTURE_STATE:
        text = "textureState " + std::to_string(call.stage) + " " + numbered(textureStateName(call.index), call.index) +
               "=" + std::to_string(call.value);
        break;
    case R::RESET_TEXTURE_STATES:
        text = "resetTextureStates";
        break;
    case R::SET_TEXTURE:
        text = "setTexture " + std::to_string(call.stage) + " " + nameOf(call.object);
        break;
    case R::GET_TARGET:
        text = "getTarget " + nameOf(call.object);
        break;
    case R::SET_TARGET:
        text = "setTarget " + nameOf(call.object);
        break;
    case R::BEGIN_SCENE:
        text = "beginScene";
        break;
    case R::END_SCENE:
        text = "endScene";
        break;
    case R::CLEAR:
        text = "clear " + std::to_string(call.value);
        break;
    case R::OBJECT_TRANSFORM:
        text = "world " + std::to_string(call.index);
        break;
    case R::VIEW_TRANSFORM:
        text = "view";
        break;
    case R::FRUSTUM:
        text = "frustum";
        break;
    case R::TEXTURE_TRANSFORM:
        text = "textureTransform " + std::to_string(call.stage);
        break;
    case R::CLIP_PLANE:
        text = "clipPlane " + std::to_string(call.index);
        break;
    case R::STATE_CHANGEABLE:
        // A zero value reads as a lock, e.g. index CHANGEABLE_TEXTURE with value 0 gives "lock
        // TEXTURE".
        text = std::string(call.value ? "unlock " : "lock ") + numbered(changeableName(call.index), call.index);
        break;
    case R::DEFER_MODE:
        text = "deferMode " + std::to_string(call.value);
        break;
    case R::MIRROR:
        text = "mirror " + std::to_string(call.value);
        break;
    case R::CREATE:
        text = std::string("create ") +
               (call.index >= 0 && call.index <= R::UV_BUMP_TEXTURE ? kCreatedNames[call.index] : "?") + " " +
               nameOf(call.object);
        break;
    case R::DRAW_TRIANGLES:
        text = call.deferred ? "draw deferred" : "draw";
        break;
    case R::DRAW_LINES:
        text = "drawLines";
        break;
    case R::DRAW_DEFERRED:
        text = "drawDeferred";
        break;
    case R::LIGHT:
        text = "light " + std::to_string(call.index) + (call.value ? " on" : " off");
        break;
    case R::LIGHTS:
        text = call.value ? "enableLights" : "disableLights";
        break;
    case R::PIXEL_SHADER:
        text = "pixelShader " + std::to_string(call.value);
        break;
    case R::PIXEL_SHADER_CONSTANT:
        text = "pixelShaderConstant " + std::to_string(call.index) + " " + std::to_string(call.value);
        break;
    case R::KIND_COUNT:
        text = "?";
        break;
    }
    if (call.refused)
        text += " refused";
    return text;
}

std::vector<std::string> RendererSpy::sequence(int from, int to, std::initializer_list<RendererRequest::Kind> kinds) const
{
    std::vector<std::string> out;
    for (const Call& call : between(from, to)) {
        // Notes always pass, and an empty kinds list lets every call through.
        bool wanted = call.isNote || kinds.size() == 0;
        for (RendererRequest::Kind kind : kinds)
            wanted = wanted || call.kind == kind;
        if (wanted)
            out.push_back(describe(call));
    }
    return out;
}

std::vector<std::string> RendererSpy::targetSequence(int from, int to) const
{
    using R = RendererRequest;
    // Keeps notes, target changes, scene brackets, clears and draws, which is enough to check what
    // was drawn into which target.
    return sequence(from, to,
                    {R::GET_TARGET, R::SET_TARGET, R::BEGIN_SCENE, R::END_SCENE, R::CLEAR, R::DRAW_TRIANGLES,
                     R::DRAW_LINES, R::DRAW_DEFERRED});
}

std::vector<std::string> RendererSpy::lockOrder(int from, int to) const
{
    std::vector<std::string> out;
    for (const Call& call : find(RendererRequest::STATE_CHANGEABLE, from, to))
        out.push_back(describe(call));
    return out;
}

std::vector<std::pair<int, std::uint32_t>> RendererSpy::renderStates(int from, int to, bool withRefused) const
{
    std::vector<std::pair<int, std::uint32_t>> out;
    for (const Call& call : find(RendererRequest::RENDER_STATE, from, to))
        if (withRefused || !call.refused)
            out.emplace_back(call.index, call.value);
    return out;
}

// This reads the renderer's current value, which may still be waiting to be applied, not what the
// record shows.
std::uint32_t RendererSpy::pendingRenderState(RenderState state) const { return renderer->getRenderState(state); }

std::uint32_t RendererSpy::pendingTextureState(int stage, TextureStageState state) const
{
    return renderer->getTextureState(stage, state);
}

int RendererSpy::pendingDeferMode() const { return renderer->getDeferMode(); }
