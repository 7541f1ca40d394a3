#pragma once

#include "core/Array.h"
#include "core/Frustum.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "production/Layer.h"
#include "production/LayersOneLayer.h"

#include <string>
#include <vector>

class MeshContainer;
class Texture;

// Lyric lines over the production, one at a time, each a small scene (usually animated text
// whose animation starts when the line comes on), stepped by the performer's notes: a next
// note steps to the following entry (once per press, wrapping), a reset note goes back to the
// first, and the line is drawn only while the show note is held. The line that is left plays
// an exit first. Variant 0 holds the single test line "lyrictest" (notes 21 next, 22 reset,
// 20 show) and dissolves it out and in through the alpha test; variant 1 holds the song, three
// strophes of eight lines with a separator after each (notes 19, 18, 17), drawn with a dark
// outline, leaving by growing or sliding. The owner feeds fader 16; any value switches it on.
//
// Steps in every pass (so a re-render in the same frame steps no further: the press is
// already seen), draws in the frame's pass only; the alpha-test states stay as set.
class Layers : public Layer {
public:
    enum ExitStyle { GROW = 0, SLIDE = 1, GROW_SLOWLY = 2, SLIDE_FAST = 3 };
    enum { OUTLINE_COPIES = 8 };

    // One entry of a variant's list: a scene name ("" for a separator) and its exit style.
    struct Entry {
        std::string name;
        int exitStyle;
    };
    static std::vector<Entry> entriesOf(int variant);
    // The exit's transform of a line at a phase (0..1), applied before the line's own place:
    // GROW scales x and y by 2 phase + 1, SLIDE moves x by -3.2 phase, GROW_SLOWLY scales by
    // 5 phase + 1, SLIDE_FAST moves x by -9.6 phase; any other style leaves it.
    static Matrix exitMatrix(int style, float phase);
    // The alpha reference of a dissolve's progress: truncate(progress x 255), at most 255.
    static int dissolveReference(float progress);
    // Where each outline copy goes, in drawing order: small offsets in x and y, each further
    // behind (z 20 to 160).
    static const Vector outlineOffsets[OUTLINE_COPIES];
    // The lines' view: orthographic over +-0.64 x +-0.48, depth 1 to 5500, no aspect.
    static Frustum lineFrustum();

    explicit Layers(MainPart* owner);
    ~Layers() override;

    // Builds the variant's list, loading every named scene (its animation set to play once,
    // started at 0, its lights on), and the outline texture "velumet8black+velumet8Alpha".
    void init(int variant);
    // Switches the layer on; the value itself changes nothing.
    void setValue(float v)
    {
        setActive(true);
        value = v;
    }
    // While on: time += dt.
    void update(double dt) override;
    // While on: the notes step the list in every pass; the frame's pass draws.
    void render(EngineObject* requester, int pass) override;
    // The scene at m, then OUTLINE_COPIES copies at outlineOffsets x m with the outline
    // texture on stage 0 and the texture binding locked (the scene's own textures are turned
    // away), unlocked afterwards.
    void renderOutlined(const SmartPtr<MeshContainer>& scene, const Matrix& m);

    int getVariant() const { return variant; }
    int getEntryCount() const { return lines.getSize(); }
    const LayersOneLayer& getEntry(int i) const { return lines[i]; }
    int getCurrent() const { return current; }
    float getPhase() const { return phase; }
    float getFadeIn() const { return fadeIn; }
    bool isStartPending() const { return startPending; }
    double getTime() const { return time; }
    int getNextNote() const { return nextNote; }
    int getResetNote() const { return resetNote; }
    int getShowNote() const { return showNote; }
    Texture* getOutlineTexture() const { return outlineTexture.get(); }

private:
    // The next note's press and the reset note (steps 1 and 2 of every call).
    void followNotes();
    // The frame's pass: the exit of the line left, or the current line.
    void draw();
    void drawExit(float dt);
    void drawCurrent(float dt);
    // Restarts an entry's animation now, when it has a scene.
    void restart(int entry);
    // The alpha test a dissolve draws with.
    void setAlphaTest(int function, int reference);

    Array<LayersOneLayer> lines;
    double time = 0.0;
    int current = 0;
    bool nextHeld = false;
    int nextNote = 21;
    int resetNote = 22;
    int showNote = 20;
    int variant = 0;
    float phase = 0.0f;
    bool startPending = false;
    double lastTime = 0.0;
    float fadeIn = 0.0f;
    SmartPtr<Texture> outlineTexture;
};
