/*
 * Plays a list of lyric-line scenes one at a time. init builds the list from entriesOf and loads
 * each scene, update only advances the layer's clock, and render follows the notes in every pass
 * before drawing in the frame's pass. Stepping and drawing share current, phase, startPending,
 * lastTime and fadeIn: a press moves current and zeroes phase, then draw plays the previous
 * entry's exit while phase is at most 1, and the current line after that. Drawing uses an identity
 * view, its own frustum and a cleared depth buffer. View and frustum are restored afterwards,
 * while depth, blend and filter states are set to fixed values.
 */
#include "production/Layers.h"

#include "render/EngineContext.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/MeshContainer.h"
#include "scene/RM_Object.h"
#include "scene/mesh/RM_Texture.h"

#include <algorithm>
#include <cstdio>

// Index: the lists and the exit geometry - construction and init - stepping by the notes -
// drawing (exit, current line, outline).

namespace {

// Every scene lies one unit further in than its file puts it.
const Matrix kPlace(Vector(0.0f, 0.0f, 1.0f));

// Example: lineName(2, 7) gives "strophe02_zeile07", 17 characters, which fits the 32-byte buffer.
std::string lineName(int strophe, int line)
{
    char name[32];
    std::snprintf(name, sizeof name, "strophe%02d_zeile%02d", strophe, line);
    return name;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The lists and the exit geometry

std::vector<Layers::Entry> Layers::entriesOf(int variant)
{
    // Any variant other than 0 gets the song list of 3 × (8 + 1) = 27 entries, with the separators
    // at indices 8, 17 and 26.
    if (variant == 0)
        return {{"lyrictest", GROW}};
    // Three strophes of eight lines, each followed by a separator; a few lines leave their
    // own way.
    auto styleOf = [](int strophe, int line) {
        if ((strophe == 1 && line == 8) || (strophe == 2 && line == 1) || (strophe == 3 && line == 4))
            return int(SLIDE);
        if (strophe == 3 && line == 8)
            return int(GROW_SLOWLY);
        return int(GROW);
    };
    std::vector<Entry> entries;
    for (int strophe = 1; strophe <= 3; ++strophe) {
        for (int line = 1; line <= 8; ++line)
            entries.push_back({lineName(strophe, line), styleOf(strophe, line)});
        entries.push_back({"", GROW});
    }
    return entries;
}

// Examples: GROW at phase 0.5 scales x and y by 2. SLIDE at phase 1 shifts x by −3.2, five times
// the line frustum's half width of 0.64.
Matrix Layers::exitMatrix(int style, float p)
{
    Matrix m;
    switch (style) {
    case GROW:
        m.m[0][0] = m.m[1][1] = 2.0f * p + 1.0f;
        break;
    case SLIDE:
        m.setTranslation(-3.2f * p, 0.0f, 0.0f);
        break;
    case GROW_SLOWLY:
        m.m[0][0] = m.m[1][1] = 5.0f * p + 1.0f;
        break;
    case SLIDE_FAST:
        m.setTranslation(-3.2f * 3.0f * p, 0.0f, 0.0f);
        break;
    default:
        break;
    }
    return m;
}

int Layers::dissolveReference(float progress)
{
    // Phase 0.5 gives int(127.5) = 127, and any progress from 1 upwards gives 255.
    return std::min(int(progress * 255.0f), 255);
}

const Vector Layers::outlineOffsets[OUTLINE_COPIES] = {
    {0.0045f, 0.0045f, 20.0f},  {-0.0045f, 0.0045f, 40.0f}, {-0.0045f, -0.0045f, 60.0f}, {0.0045f, -0.0045f, 80.0f},
    {0.005f, 0.0f, 100.0f},     {-0.005f, 0.0f, 120.0f},    {0.0f, -0.005f, 140.0f},     {0.0f, 0.005f, 160.0f},
};

Frustum Layers::lineFrustum()
{
    Frustum frustum(-0.64f, -0.48f, 0.64f, 0.48f, 1.0f, 5500.0f, true);
    frustum.setUseAspect(false);
    return frustum;
}

// ---------------------------------------------------------------------------------------------
// Construction and init

Layers::Layers(MainPart* owner) : Layer(owner) {}

Layers::~Layers()
{
    outlineTexture.release();
    lines.clear();
}

void Layers::init(int newVariant)
{
    variant = newVariant;
    const std::vector<Entry> entries = entriesOf(variant);
    // Any non-zero variant uses the song's notes: 19 next, 18 reset, 17 show.
    nextNote = variant == 0 ? 21 : 19;
    resetNote = variant == 0 ? 22 : 18;
    showNote = variant == 0 ? 20 : 17;
    time = 0.0;
    current = 0;
    nextHeld = false;
    phase = 0.0f;
    startPending = false;
    lastTime = 0.0;
    fadeIn = 0.0f;
    lines.clear();
    // Entry k of entriesOf becomes index k of lines. enabled is set on every entry, so a press
    // restarts each loaded line's animation.
    for (const Entry& entry : entries) {
        LayersOneLayer line;
        if (!entry.name.empty()) {
            // A scene that could not be loaded (the loader reports it) stays empty: drawn as
            // nothing, like a separator.
            line.scene = RM_Object::global().getObject(entry.name.c_str());
            if (line.scene) {
                // With looping off and a start at time 0, each animation plays once until restart
                // starts it again at the current time.
                line.scene->setTimersLoop(false);
                line.scene->startTimers(time);
                line.scene->setLights(true);
            }
        }
        line.enabled = true;
        line.exitStyle = entry.exitStyle;
        lines.add(line);
    }
    outlineTexture = RM_Texture::global().getTexture("velumet8black+velumet8Alpha");
}

void Layers::update(double dt)
{
    // draw's dt is the difference of this clock between draw calls, so it only moves while the
    // layer is on.
    if (active)
        time += dt;
}

// ---------------------------------------------------------------------------------------------
// Stepping by the notes

void Layers::restart(int entry)
{
    if (lines[entry].scene)
        lines[entry].scene->startTimers(time);
}

void Layers::followNotes()
{
    // One step per press: nextHeld stays set while the note is down, so later passes and frames
    // see no new press until release. The press sets lastTime = time, making the next draw's dt 0,
    // and phase 0 starts the exit of the line just left.
    const bool nextDown = getNote(nextNote) != 0;
    if (nextHeld && !nextDown)
        nextHeld = false;
    if (!nextHeld && nextDown) {
        current = (current + 1) % lines.getSize();
        lastTime = time;
        phase = 0.0f;
        nextHeld = true;
        startPending = true;
        if (lines[current].enabled)
            restart(current);
    }
    // Acts on every call while held, not once per press. While the reset note is down, current and
    // phase go back to 0 each time, so the exit of the last entry keeps starting over.
    if (getNote(resetNote) != 0) {
        startPending = true;
        lastTime = time;
        current = 0;
        phase = 0.0f;
    }
}

void Layers::render(EngineObject*, int pass)
{
    // Returning on an empty list also keeps the modulo in followNotes and drawExit from dividing
    // by zero.
    if (!active || lines.getSize() == 0)
        return;
    followNotes();
    if (pass == PASS_FRAME)
        draw();
}

// ---------------------------------------------------------------------------------------------
// Drawing

void Layers::setAlphaTest(int function, int reference)
{
    Renderer* renderer = getRenderer();
    renderer->setRenderState(RS_ALPHATESTENABLE, 1);
    renderer->setRenderState(RS_ALPHAFUNC, std::uint32_t(function));
    renderer->setRenderState(RS_ALPHAREF, std::uint32_t(reference));
}

void Layers::draw()
{
    Renderer* renderer = getRenderer();
    // The lines lie over everything, in a view of their own.
    const Matrix keptView = renderer->getViewTransform();
    renderer->setViewTransform(Matrix());
    renderer->disableLights();
    renderer->setRenderState(RS_LIGHTING, 0);
    // Only depth is cleared, so the frame already drawn stays and the line lies over it.
    renderer->clear(Renderer::CLEAR_ZBUFFER, engineContext.clearColor, 0, 1.0f);
    renderer->setObjectTransform(kPlace, 0);
    const Frustum keptFrustum = renderer->getFrustum();
    renderer->setFrustum(lineFrustum());
    renderer->setDeferMode(1);
    renderer->setTextureState(0, TSS_ADDRESSU, TADDRESS_WRAP);
    renderer->setTextureState(0, TSS_ADDRESSV, TADDRESS_WRAP);
    renderer->setTextureState(0, TSS_ADDRESSW, TADDRESS_WRAP);
    // Variant 1 blends by source alpha with point filtering for its outlined lines; variant 0
    // dissolves through the alpha test instead.
    if (variant == 1) {
        setStageFilters(renderer, 0, TEXF_POINT, TEXF_NONE);
        renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
        renderer->setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
        renderer->setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    }

    // lastTime is also set by a press or reset, which makes dt 0 on the draw that follows.
    const float dt = float(time - lastTime);
    lastTime = time;
    if (getNote(showNote) == 0) {
        // Held at its start until the show note comes.
        restart(current);
    } else {
        // Once an exit has run past phase 1, a pending start restarts the current line's animation
        // and its dissolve-in from 0. drawExit sets startPending on each call, so every finished
        // exit triggers this once.
        if (phase > 1.0f && startPending) {
            startPending = false;
            restart(current);
            fadeIn = 0.0f;
        }
        // Phase moves by dt / 2 per draw, so an exit lasts 2 units of time, or 10 for GROW_SLOWLY
        // in variant 1.
        if (phase <= 1.0f)
            drawExit(dt);
        else
            drawCurrent(dt);
    }

    renderer->drawDeferred();
    renderer->setFrustum(keptFrustum);
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
    setStageFilters(renderer, 0, TEXF_LINEAR, TEXF_LINEAR);
    renderer->setViewTransform(keptView);
}

void Layers::drawExit(float dt)
{
    const int count = lines.getSize();
    // The previous entry wraps: from entry 0 it is the last entry. With the single entry of
    // variant 0 it is the current line itself, so the test line dissolves out before it returns.
    const LayersOneLayer& previous = lines[(current - 1 + count) % count];
    if (!previous.scene) {
        // After a separator the line comes at once.
        phase = 1.0f;
    } else if (variant == 1) {
        previous.scene->update(time);
        renderOutlined(previous.scene, exitMatrix(previous.exitStyle, phase) * kPlace);
        // This one leaves five times slower: with the step below it advances by dt / 10.
        if (previous.exitStyle == GROW_SLOWLY)
            phase = phase - dt * 0.5f + dt / 10.0f;
    } else {
        // At phase 0.5, a = 127: a GROW line keeps pixels with alpha at most 128, and other styles
        // keep pixels above 127. As phase grows, fewer pixels pass in both cases.
        const int a = dissolveReference(phase);
        if (previous.exitStyle == GROW)
            setAlphaTest(CMP_LESSEQUAL, 255 - a);
        else
            setAlphaTest(CMP_GREATER, a);
        previous.scene->render(kPlace);
    }
    // Set on every exit frame, so draw restarts the current line when the exit ends even without a
    // press.
    startPending = true;
    phase += dt * 0.5f;
}

void Layers::drawCurrent(float dt)
{
    const LayersOneLayer& line = lines[current];
    if (line.scene) {
        if (variant == 1) {
            line.scene->update(time);
            renderOutlined(line.scene, kPlace);
        } else {
            // At fadeIn 0 only alpha 0 passes. Everything passes once fadeIn reaches 1, two units
            // of time after draw zeroes it.
            setAlphaTest(CMP_LESSEQUAL, dissolveReference(fadeIn));
            line.scene->update(time);
            line.scene->render(kPlace);
        }
    }
    fadeIn += dt * 0.5f;
    phase += dt * 0.5f;
}

void Layers::renderOutlined(const SmartPtr<MeshContainer>& scene, const Matrix& m)
{
    if (!scene)
        return;
    Renderer* renderer = getRenderer();
    scene->render(m);
    renderer->setTexture(0, outlineTexture.get());
    // The scene's own textures must not replace the outline's.
    renderer->setStateChangeable(CHANGEABLE_TEXTURE, false);
    for (const Vector& offset : outlineOffsets)
        scene->render(Matrix(offset) * m);
    // Unlocked again so that later drawing can bind its own textures.
    renderer->setStateChangeable(CHANGEABLE_TEXTURE, true);
}
