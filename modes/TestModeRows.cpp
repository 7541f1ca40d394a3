#include "modes/TestMode.h"

#include "core/Image.h"
#include "core/MathHelpers.h"
#include "effects/Effect1.h"
#include "effects/Effect10.h"
#include "effects/Effect11.h"
#include "effects/Effect12.h"
#include "effects/Effect13.h"
#include "effects/Effect14.h"
#include "effects/Effect15.h"
#include "effects/Effect16.h"
#include "effects/Effect17.h"
#include "effects/Effect18.h"
#include "effects/Effect19.h"
#include "effects/Effect2.h"
#include "effects/Effect20.h"
#include "effects/Effect21.h"
#include "effects/Effect22.h"
#include "effects/Effect23.h"
#include "effects/Effect24.h"
#include "effects/Effect25.h"
#include "effects/Effect26.h"
#include "effects/Effect26Object.h"
#include "effects/Effect27.h"
#include "effects/Effect28.h"
#include "effects/Effect29.h"
#include "effects/Effect3.h"
#include "effects/Effect30.h"
#include "effects/Effect31.h"
#include "effects/Effect32.h"
#include "effects/Effect33.h"
#include "effects/Effect34.h"
#include "effects/Effect35.h"
#include "effects/Effect36.h"
#include "effects/Effect37.h"
#include "effects/Effect38.h"
#include "effects/Effect4.h"
#include "effects/Effect5.h"
#include "effects/Effect6.h"
#include "effects/Effect7.h"
#include "effects/Effect8.h"
#include "effects/Effect9.h"
#include "modes/FloorMirror.h"

#include <cmath>

namespace {

// The scene the kaleidoscope and the flying objects take.
const char* const kObjectAsset = "objectAsset2";

} // namespace

// The order of the list is the order the effects are made and updated in; each stage of the
// frame draws its rows in this order too. A new effect is one row, usually drawn in
// ROW_LIGHTING, on a free key bank (see the README's "Where new things go").
std::vector<BenchRow> TestMode::rowList()
{
    using B = BenchKeyTable;
    using R = BenchRow;
    return {
        R('C', B::FIRST, R::AFTER_BACKGROUND, benchEffect<Effect1>()),
        R('D', B::FIRST, R::AFTER_BACKGROUND, benchEffect<Effect2>(String("farbverl1"))),
        R('E', B::FIRST, R::KEY_LIGHT, benchEffect<Effect3>()),
        R('F', B::FIRST, R::KEY_LIGHT,
          [](Renderer* renderer, int copy) -> SmartPtr<Effect> {
              SmartPtr<Effect4> pointer = new Effect4(renderer);
              pointer->init(float(copy) * 0.25f);
              return pointer;
          })
            .times(kPointerCount),
        R('G', B::FIRST, R::ALL_LIGHTS,
          [](Renderer* renderer, int) -> SmartPtr<Effect> {
              const String reliefAlpha("QV-LOGO1U");
              SmartPtr<Effect5> relief = new Effect5(renderer);
              relief->init(loadImage("TUNNEL", &reliefAlpha, 32, 32));
              return relief;
          }),
        // The mirror draws by the frame's own steps: its clip plane first, its reflection last.
        R('B', B::FIRST, R::OWN, [](Renderer* renderer, int) -> SmartPtr<Effect> { return makeFloorMirror(renderer); }),
        R('H', B::FIRST, R::ALL_LIGHTS, benchEffect<Effect7>()),
        R('I', B::FIRST, R::ALL_LIGHTS, benchEffect<Effect8>()),
        R('J', B::FIRST, R::ALL_LIGHTS, benchEffect<Effect9>()),
        R('K', B::FIRST, R::ALL_LIGHTS, benchEffect<Effect10>())
            .times(kTunnelCount)
            .placedBy(benchPlace<Effect10>([](Effect10& tunnel, int i, float t) {
                tunnel.setMatrix(tunnelMatrix(i, kTunnelCount, t));
                tunnel.setScroll(tunnelScroll(i));
            })),
        R('L', B::FIRST, R::ROW_LIGHTING, benchEffect<Effect11>(String("QV-INTROSCREENC"), String("einblend1")))
            .placedBy(benchPlace<Effect11>([](Effect11& fade, int, float t) { fade.setBlend(std::sin(t) + 1.0f); })),
        R('M', B::FIRST, R::ROW_LIGHTING, benchEffect<Effect12>(String(kObjectAsset))),
        // The overlay text, proportional, font set 0: drawn last; hidden while 'V' is held.
        R('V', B::FIRST, R::OWN, benchEffect<Effect13>(true, 0))
            .runsFromTheStart()
            .keyDoes([](Effect& text, bool down) { text.setRunning(!down); }),
        R('N', B::FIRST, R::ROW_LIGHTING, benchEffect<Effect14>(Vector(0.0f, -400.0f, 0.0f))),
        R('O', B::FIRST, R::ROW_LIGHTING, benchEffect<Effect15>(Vector(0.0f, -400.0f, 0.0f))),
        // The spots show from a level of 0.3 .. 0.5 on: a level of 0.5 makes them appear when
        // the key runs the effect (setLevel runs it; the row is stopped after it is made).
        R('P', B::FIRST, R::ROW_LIGHTING,
          [](Renderer* renderer, int) -> SmartPtr<Effect> {
              SmartPtr<Effect16> spots = new Effect16(renderer);
              spots->init();
              spots->setLevel(0.5f);
              return spots;
          }),
        R('Q', B::FIRST, R::ROW_LIGHTING, benchEffect<Effect17>()),
        R('R', B::FIRST, R::ROW_LIGHTING, benchEffect<Effect18>()),
        R('S', B::FIRST, R::ROW_LIGHTING, benchEffect<Effect19>()),
        // The fog is drawn first: its states hold for all that follows.
        R('T', B::FIRST, R::OWN, benchEffect<Effect20>()),
        R('U', B::FIRST, R::ROW_LIGHTING, benchEffect<Effect21>()),
        R('W', B::FIRST, R::ROW_LIGHTING, benchEffect<Effect22>()),
        R('X', B::FIRST, R::ROW_LIGHTING, benchEffect<Effect23>()),
        // Ctrl held at the press or the release gives the second pass.
        R('Y', B::FIRST, R::ROW_LIGHTING, benchEffect<Effect24>())
            .keyDoes(benchAction<Effect24>([this](Effect24& star, bool down) {
                star.setRunning(down);
                star.setSecondPass(ctrlDown);
            })),
        R('A', B::SHIFT, R::ROW_LIGHTING, benchEffect<Effect25>()),
        R('B', B::SHIFT, R::ROW_LIGHTING,
          benchEffect<Effect26>(String("spikes"), 25, 25, 10.0f, 10.0f, 0.76f, 1.0f, 0.0f, 1.0f)),
        R('C', B::SHIFT, R::ROW_LIGHTING, benchEffect<Effect26Object>()),
        R('D', B::SHIFT, R::ROW_LIGHTING, benchEffect<Effect27>()),
        R('E', B::SHIFT, R::ROW_LIGHTING, benchEffect<Effect28>()),
        R('F', B::SHIFT, R::ROW_LIGHTING, benchEffect<Effect29>()),
        // The fur shells come after the transparent triangles.
        R('G', B::SHIFT, R::AFTER_DEFERRED, benchEffect<Effect30>(String("envitest1"))),
        R('H', B::SHIFT, R::ROW_LIGHTING, benchEffect<Effect31>()),
        R('I', B::SHIFT, R::ROW_LIGHTING, benchEffect<Effect32>()),
        R('J', B::SHIFT, R::ROW_LIGHTING, benchEffect<Effect33>()),
        R('K', B::SHIFT, R::ROW_LIGHTING,
          [](Renderer* renderer, int) -> SmartPtr<Effect> {
              SmartPtr<Effect34> cubes = new Effect34(renderer);
              cubes->init("tunnel");
              for (int k = 0; k < kCubeCount; ++k) {
                  const float a = randomUnit() * kMathTwoPi;
                  const float b = randomUnit() * kMathTwoPi;
                  cubes->setup(cubePosition(a, b), 20.0f);
              }
              return cubes;
          }),
        R('L', B::SHIFT, R::ROW_LIGHTING, benchEffect<Effect35>(String(kObjectAsset)))
            .placedBy(benchPlace<Effect35>(
                [](Effect35& trails, int, float t) { trails.setTransform(flyingObjectTransform(t)); })),
        R('M', B::SHIFT, R::ROW_LIGHTING, benchEffect<Effect36>()),
        // The shadow map adds its shadow pass after the background and its depth at the end.
        R('N', B::SHIFT, R::OWN, benchEffect<Effect37>()),
        R('O', B::SHIFT, R::ROW_LIGHTING, benchEffect<Effect38>()),
    };
}
