#pragma once

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"
#include "effects/Effect29State.h"
#include "render/SphereTexture.h"
#include "scene/mesh/Mesh.h"

#include <cstdint>

// A branching plant grown from an L-system: a turtle walks the expanded string, each "F" adds
// a three-sided cone (a thorn) along its path, each turn ("+" or "-") takes a triple of Euler
// angles that sways slowly with time, "[" and "]" push and pop the turtle. The plant is rebuilt
// in every frame or layer pass and drawn additively three times, turned by 0, 120 and 240
// degrees about y, with the sphere map "tronic2"; the glow pass draws it once, unturned.
//
// The angle triples are drawn at random the first time each turn is met and kept for the
// whole run: the shape is fixed per run and only bends. The display's normals are those of
// the first build (later builds refresh positions only).
class Effect29 : public Effect {
public:
    explicit Effect29(Renderer* renderer);
    ~Effect29() override;

    // The axiom "F", the one rule for "F", four levels, the mesh (one-sided, clearing stage 0
    // when untextured, one white colour) and the sphere map; then the first build and its
    // dynamic display.
    void init();
    void setAxiom(const String& value) { axiom = value; }
    // Stores the replacement of character c (growing the rule table to c + 1 entries).
    void setRule(char c, const String& replacement);

    // Rebuilds the mesh from the axiom with the current sway.
    void generate();
    // The symbol, then (below the last level, for a letter) its replacement, one level down.
    void expand(char c, int level);
    // The turtle's action for one symbol; unknown symbols do nothing.
    void interpret(char c);

    // While running: passes 1 and 16 rebuild and draw three turned copies, pass 4 draws
    // once.
    void render(EngineObject* requester, int pass) override;

    // The sway every kept turn gets at time t.
    static Vector sway(float t);
    // A new triple from three random draws (x, then y, then z), in radians: 20 +- 13 degrees
    // about x, 80 +- 13 about y and z.
    static Vector randomAngles();

    enum { CONE_RADIUS = 5 };

    // Replacement per character code; characters without a rule have an empty entry.
    Array<String> rules;
    std::int32_t depth = 4;
    String axiom;
    Effect29State state;
    Array<Effect29State> stack;
    // One base triple per turn, in the order the turns are met; never emptied.
    Array<Vector> angles;
    // The next turn of the current build.
    std::int32_t angleCursor = 0;
    std::int32_t sides = 3;
    SmartPtr<Mesh> mesh;
    SmartPtr<SphereTexture> sphereMap;

private:
    void addCone(const Matrix& orientation, const Vector& end, float radius);
    void drawOnce(const Matrix& world);
};
