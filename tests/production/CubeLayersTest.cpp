// The production's layers as the performer reaches them: each fader and lyric or names note
// changes the frame a driven Cube draws, from a settled picture.
#include "tests/production/CubeFixture.h"
#include "tests/support/PixelRegion.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class CubeLayersTest : public CubeFixture {
protected:
    void SetUp() override
    {
        CubeFixture::SetUp();
        useFrame(160, 120);
    }
    // Frames of dt seconds, as the application frame gives them; the last one read back.
    std::vector<std::uint32_t> run(int frames, double dt)
    {
        std::vector<std::uint32_t> last;
        for (int i = 0; i < frames; ++i) {
            cube->update(dt);
            renderer->beginScene();
            cube->render(nullptr, PASS_FRAME);
            renderer->endScene();
            last = readBack();
        }
        return last;
    }
    // The mean difference per pixel over red, green and blue.
    static double difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
    {
        if (a.size() != b.size() || a.empty())
            return 1e9;
        double sum = 0.0;
        for (std::size_t i = 0; i < a.size(); ++i)
            for (int shift : {0, 8, 16})
                sum += std::abs(int((a[i] >> shift) & 255u) - int((b[i] >> shift) & 255u));
        return sum / double(a.size());
    }
    // Settles the picture under the inputs given so far (two last frames alike within
    // `still`), applies the change, and tells how far the picture moved over the next frames.
    template <class Change>
    double changeAfterSettling(const Change& change, double dt, const char* what, double still = 0.75)
    {
        // Four seconds (or forty still frames) in steps of twice the frame's.
        run(20, 2.0 * dt);
        const std::vector<std::uint32_t> settled = run(1, dt);
        EXPECT_LT(difference(settled, run(1, dt)), still) << what << ": not settled";
        change();
        double most = 0.0;
        for (int i = 0; i < 8; ++i)
            most = std::max(most, difference(settled, run(1, dt)));
        return most;
    }
    // The note of a section whose picture stands still while no time passes and is bright
    // enough for the layers that darken or copy it (-1 when none is); note 5 is left out (its
    // release ends the show).
    int stillBrightSection()
    {
        for (int note = 0; note < 12; ++note) {
            if (note == 5)
                continue;
            releaseAll();
            hold({note});
            run(3, 0.0);
            const std::vector<std::uint32_t> a = run(1, 0.0);
            const pixels::Means m = pixels::mean(a, width, pixels::Rect{0, 0, width, height});
            if (difference(a, run(1, 0.0)) < 0.5 && m.r + m.g + m.b > 120.0)
                return note;
        }
        return -1;
    }
};

} // namespace

// Over a section standing still (no time passes), each layer fader changes the picture.
TEST_F(CubeLayersTest, EachLayerFaderChangesTheFrame)
{
    makeCube();
    faders.fill(255, 0.0f);
    const int section = stillBrightSection();
    ASSERT_GE(section, 0) << "no section stands still in a bright picture";
    struct Case {
        int fader;
        float value;
        const char* layer;
    };
    // Fader 16 only switches the lyric layers on (they are from init on): their notes show them.
    for (const Case& c : {Case{10, 1.0f, "photo"}, Case{11, 1.0f, "spots"}, Case{12, 1.0f, "flash"}, Case{13, 0.5f, "fade"},
                          Case{14, 0.5f, "pattern"}, Case{15, 1.0f, "torn copy"}, Case{17, 1.0f, "logo"}}) {
        const double moved = changeAfterSettling([&] { faders.set(c.fader, c.value); }, 0.0, c.layer);
        EXPECT_GT(moved, 3.0) << "fader " << c.fader << ": " << c.layer;
        faders.set(c.fader, 0.0f);
    }
}

// Under the full fade (only the clear colour left below them), each lyric and names note
// changes the picture as time passes.
TEST_F(CubeLayersTest, EachLyricAndNamesNoteChangesTheFrame)
{
    makeCube();
    faders.fill(255, 0.0f);
    faders.set(13, 1.0f);
    struct Case {
        std::vector<int> before; // held from the settling on
        int note;                // then pressed
        bool tap;                // and let go after one frame (held otherwise)
        const char* what;
        double still;            // how far a settled picture still moves (the names keep a
                                 // slight shake)
        double moves;            // how far the change moves it at least
    };
    const std::vector<Case> cases = {
        {{}, 17, false, "the song's line shows", 0.75, 1.0},
        {{17}, 19, true, "the next line: the first leaves", 0.75, 1.0},
        {{17}, 18, true, "reset: back to the first line", 0.75, 1.0},
        {{}, 20, false, "the test line shows", 0.75, 1.0},
        {{20}, 21, true, "the test line dissolves", 0.75, 1.0},
        {{20}, 22, true, "reset: the test line dissolves again", 0.75, 1.0},
        {{}, 23, false, "the names page", 0.75, 20.0},
        {{23}, 24, true, "the next names page", 3.0, 20.0},
    };
    for (const Case& c : cases) {
        releaseAll();
        for (int n : c.before)
            cube->setNote(n, 100);
        const double moved = changeAfterSettling(
            [&] {
                hold({c.note});
                if (c.tap) {
                    run(1, 0.1);
                    cube->setNote(c.note, 0);
                }
            },
            0.1, c.what, c.still);
        EXPECT_GT(moved, c.moves) << "note " << c.note << ": " << c.what;
        // Let the press go; reset and next step once per press.
        cube->setNote(c.note, 0);
    }
}
