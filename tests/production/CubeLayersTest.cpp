// The production's layers as the performer reaches them: each fader and lyric or names note
// changes the frame a driven Cube draws, from a settled picture.
#include "tests/production/CubeFixture.h"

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
    // Frames of 0.1 s, as the application frame gives them; the last one read back.
    std::vector<std::uint32_t> run(int frames)
    {
        std::vector<std::uint32_t> last;
        for (int i = 0; i < frames; ++i) {
            cube->update(0.1);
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
    // Settles the picture under the inputs given so far (two last frames alike, but for the
    // names' last shake), applies the change, and tells how far the picture moved over the
    // next frames.
    template <class Change>
    double changeAfterSettling(const Change& change, const char* what)
    {
        run(40);
        const std::vector<std::uint32_t> settled = run(1);
        EXPECT_LT(difference(settled, run(1)), 0.75) << what << ": not settled";
        change();
        double most = 0.0;
        for (int i = 0; i < 8; ++i)
            most = std::max(most, difference(settled, run(1)));
        return most;
    }
};

} // namespace

TEST_F(CubeLayersTest, EachLayerFaderChangesTheFrame)
{
    makeCube();
    faders.fill(255, 0.0f);
    struct Case {
        int fader;
        float value;
        const char* layer;
    };
    // Fader 16 only switches the lyric layers on (they are from init on): their notes show them.
    for (const Case& c : {Case{10, 1.0f, "photo"}, Case{11, 1.0f, "spots"}, Case{12, 1.0f, "flash"}, Case{13, 0.5f, "fade"},
                          Case{14, 0.5f, "pattern"}, Case{15, 1.0f, "torn copy"}, Case{17, 1.0f, "logo"}}) {
        const double moved = changeAfterSettling([&] { faders.set(c.fader, c.value); }, c.layer);
        EXPECT_GT(moved, 3.0) << "fader " << c.fader << ": " << c.layer;
        faders.set(c.fader, 0.0f);
    }
}

TEST_F(CubeLayersTest, EachLyricAndNamesNoteChangesTheFrame)
{
    makeCube();
    faders.fill(255, 0.0f);
    struct Case {
        std::vector<int> before; // held from the settling on
        int note;                // then pressed
        bool tap;                // and let go after one frame (held otherwise)
        const char* what;
    };
    const std::vector<Case> cases = {
        {{}, 17, false, "the song's line shows"},
        {{17}, 19, true, "the next line: the first leaves"},
        {{17}, 18, true, "reset: back to the first line"},
        {{}, 20, false, "the test line shows"},
        {{20}, 21, true, "the test line dissolves"},
        {{20}, 22, true, "reset: the test line dissolves again"},
        {{}, 23, false, "the names page"},
        {{23}, 24, true, "the next names page"},
    };
    for (const Case& c : cases) {
        releaseAll();
        for (int n : c.before)
            cube->setNote(n, 100);
        const double moved = changeAfterSettling(
            [&] {
                hold({c.note});
                if (c.tap) {
                    run(1);
                    cube->setNote(c.note, 0);
                }
            },
            c.what);
        EXPECT_GT(moved, 1.0) << "note " << c.note << ": " << c.what;
        // Let the press go; reset and next step once per press.
        cube->setNote(c.note, 0);
    }
}
