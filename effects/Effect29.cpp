/*
 * Grows a branching tree of thin cones from a one-rule string rewriting system and draws three
 * copies of it turned about y. generate walks the expansion depth-first and treats each character
 * as a turtle command: turns for + and -, a cone and a move for F, and a push or pop of the turtle
 * state for the brackets. Turn angles are drawn at random the first time and reused in the same
 * order afterwards, with a time-based sway added. The tree keeps its shape and sways.
 */
#include "effects/Effect29.h"

#include "core/MathHelpers.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/mesh/RM_Texture.h"

namespace {

// The three copies are turned by these about y.
constexpr float kThirdTurn = 2.0944f;
constexpr float kTwoThirdsTurn = 4.1888f;

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Degrees around a centre, spread +-13, drawn with one random number, in radians.
float spreadAngle(float centreDegrees)
{
    const float r = randomUnit();
    // Example: r = 0.75 around a centre of 80 gives 80 + 6.5 = 86.5 degrees, about 1.51 radians.
    return ((r - 0.5f) * 13.0f * 2.0f + centreDegrees) / 360.0f * kMathTwoPi;
}

} // namespace

Effect29::Effect29(Renderer* owner) : Effect(owner) {}

Effect29::~Effect29() = default;

void Effect29::init()
{
    time = 0.0;
    depth = 4;
    setAxiom("F");
    setRule('F', "+FF+[+F[F]-F-F]-[-F+F-[F]++F]F");

    mesh = new Mesh();
    mesh->setMaterialCount(1);
    mesh->getMaterial(0).twoSided = false;
    // The sphere map is bound by render (and the binding locked), not named here.
    mesh->getMaterial(0).clearTextureStage = true;
    mesh->addColors(1, false);
    mesh->getColor(0).set(1.0f, 1.0f, 1.0f, 1.0f);

    sphereMap = RM_Texture::global().getSphereTexture("tronic2");

    generate();
    mesh->createMeshDisplay(renderer, true);
}

void Effect29::setRule(char c, const String& replacement)
{
    const int index = int(static_cast<unsigned char>(c));
    // The table grows to index + 1 entries. A character past its end is not rewritten, and an
    // empty entry expands to nothing.
    if (rules.getSize() < index + 1)
        rules.setSize(index + 1);
    rules[index] = replacement;
}

void Effect29::generate()
{
    // The turtle, the mesh counts and bases, the branch stack and the angle cursor are all reset
    // before each generation. The reset cursor makes every generation read the stored angles from
    // the start.
    state.stepLength = 10.0f;
    state.orientation.setIdentity();
    // Three sides give each cone 6 vertices and 7 triangles.
    sides = 3;
    mesh->setVertexCount(0);
    mesh->setNormalCount(0);
    mesh->setTriangleCount(0);
    mesh->resetBases();
    stack.setSize(0);
    angleCursor = 0;
    for (int i = 0; i < axiom.getLength(); ++i)
        expand(axiom[i], 0);
}

void Effect29::expand(char c, int level)
{
    interpret(c);
    // Each character is interpreted before its replacement is walked, so an F draws a cone at
    // every level where it appears. With depth 4, characters at levels 0 to 3 are interpreted, and
    // those at level 3 are not replaced.
    if (level + 1 >= depth || !isLetter(c))
        return;
    const int index = int(static_cast<unsigned char>(c));
    if (index >= rules.getSize())
        return;
    interpret('n');
    // A copy: a rule set while expanding cannot pull the text away underneath.
    const String replacement = rules[index];
    for (int i = 0; i < replacement.getLength(); ++i)
        expand(replacement[i], level + 1);
    interpret('u');
}

Vector Effect29::sway(float t)
{
    const float s = t / 2.0f;
    return Vector(0.35f * mathSin(s + 0.7854f), 0.45f * mathSin(s + 3.1416f), 0.55f * mathSin(s + 3.1416f + 0.7854f));
}

Vector Effect29::randomAngles()
{
    const float x = spreadAngle(20.0f);
    const float y = spreadAngle(80.0f);
    const float z = spreadAngle(80.0f);
    return Vector(x, y, z);
}

void Effect29::interpret(char c)
{
    switch (c) {
    case '+':
    case '-': {
        Vector a;
        // The cursor counts turns in walk order, so the k-th turn of every generation gets the
        // k-th stored angle plus the current sway.
        if (angleCursor < angles.getSize()) {
            a = angles[angleCursor] + sway(float(time));
        } else {
            // New angles are drawn only when a turn is reached for the first time; the list only
            // grows.
            a = randomAngles();
            angles.add(a);
        }
        // + and - build the same rotation: rotations about x, y and z are multiplied in that
        // order, then by the current orientation.
        Matrix turn, r;
        turn.rotationX(a.x);
        r.rotationY(a.y);
        turn *= r;
        r.rotationZ(a.z);
        turn *= r;
        turn *= state.orientation;
        state.orientation = turn;
        ++angleCursor;
        break;
    }
    case 'F': {
        // The end point is stepLength along the local y axis, taken through the whole orientation
        // including its translation, so the step starts at the turtle's position.
        Vector end(0.0f, state.stepLength, 0.0f);
        end.transformPoint(state.orientation);
        addCone(state.orientation, end, float(CONE_RADIUS));
        // Only the translation moves; the rotation carries over to the next step.
        state.orientation.setTranslation(end);
        break;
    }
    case '[':
        // The whole state, position and orientation together, is saved for the matching ].
        stack.add(state);
        break;
    case ']':
        // An unmatched "]" (from a rule of the owner's) leaves the turtle where it is.
        if (stack.getSize() > 0) {
            state = stack[stack.getSize() - 1];
            stack.setSize(stack.getSize() - 1);
        }
        break;
    default:
        break;
    }
}

void Effect29::addCone(const Matrix& orientation, const Vector& end, float radius)
{
    const int n = sides;
    // A cone takes 2n side triangles and n - 2 cap triangles. For n = 3 that is 7 triangles and 6
    // vertices.
    mesh->addTriangles(3 * n - 2, true);
    mesh->addVertices(2 * n, true);
    mesh->addNormals(2 * n, true);
    for (int k = 0; k < n; ++k) {
        const int next = (k + 1) % n;
        mesh->getTriangle(2 * k).setVertices(n + next, n + k, k).normalsFromVertices().setColors(0, 0, 0).setMaterial(0)
            .addBaseOffsets(*mesh);
        mesh->getTriangle(2 * k + 1).setVertices(k, next, n + next).normalsFromVertices().setColors(0, 0, 0)
            .setMaterial(0).addBaseOffsets(*mesh);
    }
    // The cap is a fan from vertex n across the ring at the end.
    for (int k = 0; k + 2 < n; ++k)
        mesh->getTriangle(2 * n + k).setVertices(n, n + k + 1, n + k + 2).normalsFromVertices().setColors(0, 0, 0)
            .setMaterial(0).addBaseOffsets(*mesh);

    const Vector start = orientation.getTranslation();
    for (int k = 0; k < n; ++k) {
        const float phi = kMathTwoPi * float(k) / float(n);
        Vector d(mathSin(phi) * radius, 0.0f, mathCos(phi) * radius);
        d.transformDirection(orientation);
        // Vertices 0..n-1 all sit at the start, so each side closes to a point there. Vertices
        // n..2n-1 form a ring of the given radius around the end.
        mesh->getVertex(k) = start;
        mesh->getVertex(n + k) = end + d;
        // Each vertex takes the radial direction as its normal, shared by the start copy and the
        // ring copy.
        const Vector normal = d.getNormalized();
        mesh->getNormal(k) = normal;
        mesh->getNormal(n + k) = normal;
    }
}

void Effect29::drawOnce(const Matrix& world)
{
    renderer->setObjectTransform(world, 0);
    mesh->renderMeshDisplay();
}

void Effect29::render(EngineObject*, int pass)
{
    if (!running)
        return;
    const bool frame = pass == PASS_FRAME || pass == PASS_LAYER;
    if (!frame && pass != PASS_GLOW)
        return;
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setStateChangeable(RS_LIGHTING, false);
    renderer->setObjectTransform(Matrix(), 0);
    renderer->setTexture(0, sphereMap.get());
    // The material unbinds stage 0 for want of a texture name: the lock keeps the sphere map.
    renderer->setStateChangeable(CHANGEABLE_TEXTURE, false);
    // Glow passes draw the mesh left by the last frame pass without regenerating it, then release
    // both locks.
    if (!frame) {
        mesh->renderMeshDisplay();
        renderer->setStateChangeable(CHANGEABLE_TEXTURE, true);
        renderer->setStateChangeable(RS_LIGHTING, true);
        return;
    }

    // The tree is rebuilt from the stored angles on each frame pass, so the sway follows time.
    generate();
    mesh->updateMeshDisplay(false, false, false, true);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
    renderer->setDeferMode(2);
    // The first copy uses the identity world set above. The next two are turned about y by a third
    // and by two thirds of a turn.
    mesh->renderMeshDisplay();
    Matrix turned;
    turned.rotationY(kThirdTurn);
    drawOnce(turned);
    turned.rotationY(kTwoThirdsTurn);
    drawOnce(turned);
    // Both locks are released after drawing, so later drawing can change the texture and lighting
    // again.
    renderer->setStateChangeable(CHANGEABLE_TEXTURE, true);
    renderer->setStateChangeable(RS_LIGHTING, true);
    renderer->setDeferMode(1);
    // Every effect leaves blending off for whatever draws next; the factors may stay.
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
}
