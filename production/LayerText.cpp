/*
 * Builds the greetings' text anew on every render call: both Effect13 text effects are cleared,
 * then refilled from incomingOf and outgoingOf through place. update only stores dt and steps the
 * effects. render turns the page on a fresh press, draws, then advances both fades by the stored
 * dt and zeroes it, so a second render before the next update adds nothing. The two effects swap
 * roles by the parity of pageCount, so names leave in the font they came in with.
 */
#include "production/LayerText.h"

#include "core/Color.h"
#include "core/MathHelpers.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"

#include <algorithm>

namespace {

// Names per page, pages 0 to 10; page 11 brings the blank.
const int kNamesOnPage[LayerText::PAGE_COUNT - 1] = {1, 1, 1, 1, 2, 3, 1, 1, 1, 1, 1};

} // namespace

const char* const LayerText::names[NAME_COUNT] = {"NAME01", "NAME02", "NAME03", "NAME04", "NAME05",
                                                  "NAME06", "NAME07", "NAME08", "NAME09", "NAME10",
                                                  "NAME11", "NAME12", "NAME13", "NAME14"};

std::vector<String> LayerText::incomingOf(int page)
{
    // Page 11 is handled before the range test. Page 5 takes names 6 to 8 (first = 1 + 1 + 1 + 1 +
    // 2), and the page counts add up to all 14 names.
    if (page == PAGE_COUNT - 1)
        return {String(" ")};
    std::vector<String> list;
    if (page < 0 || page >= PAGE_COUNT)
        return list;
    int first = 0;
    for (int p = 0; p < page; ++p)
        first += kNamesOnPage[p];
    for (int k = 0; k < kNamesOnPage[page]; ++k)
        list.push_back(String(names[first + k]));
    return list;
}

std::vector<String> LayerText::outgoingOf(int page)
{
    return page > 0 ? incomingOf(page - 1) : std::vector<String>();
}

std::vector<LayerText::Placed> LayerText::place(const std::vector<String>& list, float scale, float shake)
{
    std::vector<Placed> out;
    int longest = 0;
    for (const String& name : list)
        longest = std::max(longest, name.getLength());
    // Nothing to size by: a page without names (the first page's outgoing list) places nothing.
    if (longest == 0)
        return out;
    // Worked numbers at fadeIn 0 (scale 5): "NAME01", 6 characters, gets size 5 × 0.4 / 6 ≈ 0.333
    // and x = 0.5 − 0.5 × 6 × 0.333 = −0.5. At fadeIn 255 the scale is about 1.016, giving a size
    // of about 0.068 and x of about 0.30.
    const float size = scale * 0.4f / float(longest);
    const float height = float(list.size()) * size;
    for (std::size_t k = 0; k < list.size(); ++k) {
        const float y = 0.5f - 0.5f * height + float(k) * size;
        const float x = 0.5f - 0.5f * float(list[k].getLength()) * size;
        out.push_back(Placed{list[k], x, y, size});
        // The offsets are drawn afresh on each call, so the copies jitter from frame to frame.
        for (int copy = 1; copy < COPIES; ++copy) {
            const float dx = (randomUnit() - 0.5f) * shake;
            const float dy = (randomUnit() - 0.5f) * shake;
            out.push_back(Placed{list[k], x + dx, y + dy, size});
        }
    }
    return out;
}

LayerText::LayerText(MainPart* owner) : Layer(owner) {}

LayerText::~LayerText()
{
    textB.release();
    textA.release();
}

void LayerText::init()
{
    textA = new Effect13(getRenderer());
    textA->init(true, 1);
    textA->setRunning(true);
    textB = new Effect13(getRenderer());
    textB->init(true, 2);
    textB->setRunning(true);
    noteHeld = false;
    page = 0;
    fadeIn = 0.0f;
    fadeOut = 0.0f;
    frameDt = 0.0f;
    pageCount = 0;
}

void LayerText::update(double dt)
{
    if (!active || !textA)
        return;
    frameDt = float(dt);
    textA->update(dt);
    textB->update(dt);
}

Effect13* LayerText::incomingFont() const
{
    return pageCount % 2 != 0 ? textA.get() : textB.get();
}

Effect13* LayerText::outgoingFont() const
{
    return pageCount % 2 != 0 ? textB.get() : textA.get();
}

void LayerText::turnPage()
{
    // One page per press: noteHeld blocks repeats across passes and frames until the note is
    // released, and both fades restart from 0.
    const bool down = getNote(PAGE_NOTE) != 0;
    if (noteHeld && !down)
        noteHeld = false;
    if (!noteHeld && down) {
        page = (page + 1) % PAGE_COUNT;
        ++pageCount;
        fadeIn = 0.0f;
        fadeOut = 0.0f;
        noteHeld = true;
    }
}

void LayerText::render(EngineObject* requester, int pass)
{
    if (!active || !textA)
        return;
    turnPage();
    Renderer* renderer = getRenderer();
    if (pass == PASS_FRAME) {
        renderer->disableLights();
        renderer->setRenderState(RS_LIGHTING, 0);
    }
    textA->clearText();
    textB->clearText();
    Effect13* incoming = incomingFont();
    Effect13* outgoing = outgoingFont();
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);

    // fadeIn is capped before use, fadeOut only after its step below. The outgoing names therefore
    // stop at scale 116/256 with shake 140/256.
    fadeIn = std::min(fadeIn, kFadeInEnd);
    for (const Placed& p : place(incomingOf(page), (256.0f - fadeIn) / 256.0f * 4.0f + 1.0f, (256.0f - fadeIn) / 256.0f))
        incoming->drawText(p.x, p.y, p.text, white, p.size);
    for (const Placed& p : place(outgoingOf(page), (256.0f - fadeOut) / 256.0f, fadeOut / 256.0f))
        outgoing->drawText(p.x, p.y, p.text, white, p.size);

    // The step of the last update, used once.
    const float step = frameDt * 60.0f * 4.0f;
    // At dt = 1/60 the step is 4, so fadeIn reaches its cap of 255 after about 64 renders.
    fadeIn += step;
    fadeOut += step;
    frameDt = 0.0f;
    fadeOut = std::min(fadeOut, kFadeOutEnd);

    // Point filtering for the bitmap font; linear filtering is set back after both effects have
    // drawn.
    setStageFilters(renderer, 0, TEXF_POINT, TEXF_NONE);
    outgoing->render(requester, pass);
    incoming->render(requester, pass);
    setStageFilters(renderer, 0, TEXF_LINEAR, TEXF_LINEAR);
}
