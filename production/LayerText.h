#pragma once

#include "core/SmartPtr.h"
#include "core/String.h"
#include "effects/Effect13.h"
#include "production/Layer.h"

#include <vector>

// The greetings: fourteen names shown page by page in bitmap-font text through two text
// effects with different font sets. Each press of note 24 turns to the next page (twelve,
// wrapping; the last holds a blank): the new page's names zoom in from five times their size
// and settle while shaking less and less, the page before shrinks and shakes more as it
// leaves. The owner draws it last, in the frame's pass, while its own note is held; it has no
// value.
class LayerText : public Layer {
public:
    enum { PAGE_COUNT = 12, NAME_COUNT = 14, COPIES = 7, PAGE_NOTE = 24 };
    // Where the incoming names end up (fadeIn) and how far the outgoing ones go (fadeOut).
    static constexpr float kFadeInEnd = 255.0f;
    static constexpr float kFadeOutEnd = 140.0f;

    // The names, in the order the pages show them.
    static const char* const names[NAME_COUNT];
    // The names coming in on a page: 1, 1, 1, 1, 2, 3, 1, 1, 1, 1, 1 on pages 0 to 10 (each
    // name once), a single blank on page 11.
    static std::vector<String> incomingOf(int page);
    // Those of the page before; none on page 0.
    static std::vector<String> outgoingOf(int page);

    // One copy of a name as drawn: where (screen fractions from the top left) and how tall.
    struct Placed {
        String text;
        float x, y, size;
    };
    // COPIES copies of every name of a list, stacked in the middle of the screen at the size
    // scale x 0.4 / L (L the longest name's length): the first of each in place, the others
    // moved by (randomUnit() - 0.5) x shake in x, then in y. An empty list places nothing.
    static std::vector<Placed> place(const std::vector<String>& list, float scale, float shake);

    explicit LayerText(MainPart* owner);
    ~LayerText() override;

    // Both text effects (font sets 1 and 2), running; page 0, fades and counts 0.
    void init();
    // While on: keeps dt for the next drawing and updates both effects.
    void update(double dt) override;
    // While on: turns the page on a press of note 24, lays out both pages and draws them, the
    // outgoing font first, so the incoming names lie on top.
    void render(EngineObject* requester, int pass) override;

    // The incoming names' font: textA while the page count is odd, else textB.
    Effect13* incomingFont() const;
    Effect13* outgoingFont() const;
    Effect13* getTextA() const { return textA.get(); }
    Effect13* getTextB() const { return textB.get(); }
    int getPage() const { return page; }
    int getPageCount() const { return pageCount; }
    float getFadeIn() const { return fadeIn; }
    float getFadeOut() const { return fadeOut; }

private:
    void turnPage();

    SmartPtr<Effect13> textA;
    SmartPtr<Effect13> textB;
    bool noteHeld = false;
    int page = 0;
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
    float frameDt = 0.0f;
    int pageCount = 0;
};
