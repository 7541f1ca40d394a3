/*
 * These tests build a scene by hand the way the scene builder would, with named meshes, timers,
 * interpolators, morphs and lights added to one SceneNodes and no renderer behind them. Routes are
 * bound by name through sceneAnimation::bindRoute. The tests then drive
 * sceneAnimation::startTimers and update with explicit times and read back node positions, mesh
 * vertices, binding pointers and dirty flags. Later tests cover how equal morph key stores are
 * merged into one shared entry, how name lookups report missing names, and how shadow preparation
 * treats meshes. DebugCapture collects every report so tests can count them.
 */
#include "scene/mesh/Mesh.h"
#include "scene/nodes/OneDirectional.h"
#include "scene/nodes/OneOmni.h"
#include "scene/nodes/OneSpot.h"
#include "scene/nodes/SceneAnimation.h"
#include "scene/nodes/SceneNodes.h"
#include "tests/support/MatrixCompare.h"
#include "tests/scene/MeshShapes.h"
#include "tests/support/DebugCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A scene built by hand, as the scene builder would: nodes by name, no renderer.
class SceneAnimationTest : public ::testing::Test {
protected:
    // The scale is set to one so that world positions follow the translation alone; a zero scale
    // would collapse every point onto the translation, as SceneNodeTest shows. The SmartPtr in
    // nodes keeps the node alive, so the returned raw pointer stays valid for the whole test.
    OneMesh* mesh(const char* name, SmartPtr<Mesh> geometry = SmartPtr<Mesh>())
    {
        SmartPtr<OneMesh> node = new OneMesh(geometry, name);
        node->setScale(Vector(1, 1, 1));
        nodes.meshes.add(node);
        return node.get();
    }
    // The default cycle of 2 seconds is what makes one second after start read as fraction 0.5.
    OneTimer* timer(const char* name, float cycle = 2.0f)
    {
        SmartPtr<OneTimer> t = new OneTimer(name);
        t->setCycleInterval(cycle);
        nodes.timers.add(t);
        return t.get();
    }
    // Two keys at 0 and 1: from..to.
    OnePositionInterPolator* position(const char* name, const Vector& from = Vector(0, 0, 0),
                                      const Vector& to = Vector(0, 0, 0))
    {
        SmartPtr<OnePositionInterPolator> p = new OnePositionInterPolator(name);
        // Both keys and both values go through the comma operator in one statement, so key 0 pairs
        // with `from` and key 1 with `to`. For example, (3,4,5) to (9,9,9) at fraction 0.5 gives
        // (6,6.5,7).
        p->addKey(0.0f), p->addKey(1.0f);
        p->addKeyValue(from), p->addKeyValue(to);
        nodes.positionInterPolators.add(p);
        return p.get();
    }
    OneRotationInterPolator* rotation(const char* name)
    {
        SmartPtr<OneRotationInterPolator> r = new OneRotationInterPolator(name);
        nodes.rotationInterPolators.add(r);
        return r.get();
    }
    // A morph with its own store: keys at the given fractions, `perKey` positions each, the
    // positions of key k at x = 10 k + i.
    OneCoordInterPolator* morph(const char* name, std::initializer_list<float> keys, int perKey)
    {
        // With keys {0, 0.5} and perKey 3, key 0 holds (0,1,0), (1,1,0), (2,1,0) and key 1 holds
        // (10,1,0), (11,1,0), (12,1,0). Because x encodes the key and the slot, a morphed vertex
        // shows which key it came from.
        SmartPtr<OneCoordInterPolator> c = new OneCoordInterPolator(name);
        int k = 0;
        for (float key : keys) {
            c->addKey(key);
            for (int i = 0; i < perKey; ++i)
                c->addKeyValue(Vector(float(10 * k + i), 1.0f, 0.0f));
            ++k;
        }
        nodes.coordInterPolators.add(c);
        // The morph's store is added to coordSources, and coordSourceIndex points at that new
        // slot. Until shareCoordSources rewrites the index, entry i names source i.
        nodes.coordSources.add(c->getSource());
        nodes.coordSourceIndex.add(nodes.coordSources.getSize() - 1);
        return c.get();
    }
    template <class T>
    T* light(const char* name)
    {
        // The renderer is null because these tests only check which interpolator a light is bound
        // to, never what is sent to a device.
        SmartPtr<T> l = new T(name, nullptr);
        nodes.lights.add(SmartPtr<OneLight>(l));
        return l.get();
    }
    void route(const char* from, const char* fromField, const char* to, const char* toField)
    {
        // The route names its nodes and fields as strings, and bindRoute resolves them against
        // everything already added to nodes. Any node a test wants bound must therefore be created
        // before the route.
        sceneAnimation::bindRoute(nodes, OneRoute(from, fromField, to, toField));
    }

    SceneNodes nodes;
    DebugCapture capture;
};

// A mesh of `vertices` positions at x = -(i + 1) with one triangle.
SmartPtr<Mesh> strip(int vertices)
{
    // The vertices sit at negative x so they cannot be mistaken for morph key positions, which all
    // have x of zero or more. The one triangle uses vertices 0, 1 and 2, so every caller passes at
    // least 3.
    SmartPtr<Mesh> m = new Mesh();
    m->setMaterialCount(1);
    m->addVertices(vertices, true);
    for (int i = 0; i < vertices; ++i)
        m->getVertex(i).set(-float(i + 1), 0.0f, 0.0f);
    m->addTriangles(1, true);
    m->getTriangle(0).setVertices(0, 1, 2);
    return m;
}

TEST_F(SceneAnimationTest, TimerBindsToTheNamedInterPolatorWhateverTheFields)
{
    OneTimer* clock = timer("clock");
    OnePositionInterPolator* move = position("move");
    // This rotation interpolator has the same name as the position interpolator "move", so the
    // test can show which kind a timer route reaches first.
    OneRotationInterPolator* turnByName = rotation("move");
    OneRotationInterPolator* turn = rotation("turn");
    OneCoordInterPolator* bend = morph("bend", {0.0f}, 3);
    // The field names are nonsense or empty on purpose: a timer binds to the named interpolator
    // whatever fields the route gives.
    route("clock", "nonsense", "move", "anything");
    route("clock", "fraction_changed", "turn", "");
    route("clock", "", "bend", "set_fraction");
    EXPECT_EQ(move->getTimer(), clock);
    EXPECT_EQ(turnByName->getTimer(), nullptr); // the position interpolator of that name comes first
    EXPECT_EQ(turn->getTimer(), clock);
    EXPECT_EQ(bend->getTimer(), clock);
}

TEST_F(SceneAnimationTest, PositionInterPolatorBindsByTargetAndField)
{
    OnePositionInterPolator* p = position("p");
    OneMesh* box = mesh("box");
    OneOmni* lamp = light<OneOmni>("lamp");
    OneDirectional* sun = light<OneDirectional>("sun");
    OneSpot* beam = light<OneSpot>("beam");

    // A mesh accepts a position interpolator only on "scale" or "translation". The next two checks
    // show that "diffuseColor" left both of those bindings empty.
    route("p", "value_changed", "box", "diffuseColor"); // not a field the rules list
    EXPECT_EQ(box->getTranslationInterPolator(), nullptr);
    EXPECT_EQ(box->getScaleInterPolator(), nullptr);
    route("p", "value_changed", "box", "scale");
    EXPECT_EQ(box->getScaleInterPolator(), p);
    route("p", "value_changed", "box", "translation");
    EXPECT_EQ(box->getTranslationInterPolator(), p);

    route("p", "", "lamp", "location");
    EXPECT_EQ(lamp->getLocationInterPolator(), p);
    route("p", "", "lamp", "color");
    EXPECT_EQ(lamp->getColorInterPolator(), p);
    // The directional light has no getter for a location, so this route is only shown to cause no
    // failure before the colour route that follows.
    route("p", "", "sun", "translation"); // a directional light has no position
    route("p", "", "sun", "color");
    EXPECT_EQ(sun->getColorInterPolator(), p);
    route("p", "", "beam", "position");
    EXPECT_EQ(beam->getLocationInterPolator(), p);
    // The route to the spot's "position" bound only its location, so its colour stays unbound.
    EXPECT_EQ(beam->getColorInterPolator(), nullptr);
}

TEST_F(SceneAnimationTest, RotationInterPolatorBindsByTargetAndField)
{
    OneRotationInterPolator* r = rotation("r");
    OneMesh* box = mesh("box");
    SmartPtr<OneCamera> eye = new OneCamera("eye");
    nodes.cameras.add(eye);
    OneOmni* lamp = light<OneOmni>("lamp");
    OneSpot* beam = light<OneSpot>("beam");
    OneDirectional* sun = light<OneDirectional>("sun");

    // A camera takes a rotation interpolator as its orientation whatever field the route names.
    route("r", "", "eye", "whatever");
    EXPECT_EQ(eye->getOrientationInterPolator(), r);
    route("r", "", "box", "scaleOrientation");
    EXPECT_EQ(box->getScaleOrientationInterPolator(), r);
    EXPECT_EQ(box->getRotationInterPolator(), nullptr);
    route("r", "", "box", "rotation");
    EXPECT_EQ(box->getRotationInterPolator(), r);
    route("r", "", "sun", "rotation");
    EXPECT_EQ(sun->getDirectionInterPolator(), r);
    // A spot accepts its direction only through the "rotation" field, so this route leaves it
    // unbound.
    route("r", "", "beam", "direction");
    EXPECT_EQ(beam->getDirectionInterPolator(), nullptr);
    route("r", "", "beam", "rotation");
    EXPECT_EQ(beam->getDirectionInterPolator(), r);
    // Omni lights take no rotation: the omni is passed over for a later light of its name.
    OneDirectional* lampTwin = light<OneDirectional>("lamp");
    route("r", "", "lamp", "rotation");
    EXPECT_EQ(lampTwin->getDirectionInterPolator(), r);
    // The earlier omni light keeps its own type; the rotation went to the directional light of the
    // same name that follows it.
    EXPECT_EQ(lamp->getType(), OneLight::TYPE_OMNI);
}

TEST_F(SceneAnimationTest, LaterRouteToTheSameFieldWins)
{
    OnePositionInterPolator* first = position("first");
    OnePositionInterPolator* second = position("second");
    OneMesh* box = mesh("box");
    SmartPtr<OneCamera> eye = new OneCamera("eye");
    nodes.cameras.add(eye);
    // Two routes to one field: the second replaces the first. The camera pair below reverses the
    // order to show it is the order of the routes that decides, not the order the interpolators
    // were created.
    route("first", "", "box", "translation");
    route("second", "", "box", "translation");
    EXPECT_EQ(box->getTranslationInterPolator(), second);
    route("second", "", "eye", "position");
    route("first", "", "eye", "position");
    EXPECT_EQ(eye->getPositionInterPolator(), first);
}

TEST_F(SceneAnimationTest, MorphBindsToAMeshPointField)
{
    OneCoordInterPolator* bend = morph("bend", {0.0f}, 3);
    OneMesh* sheet = mesh("sheet");
    // A morph binds to a mesh only through its "point" field, so "coord" leaves the binding empty.
    route("bend", "", "sheet", "coord");
    EXPECT_EQ(sheet->getCoordInterPolator(), nullptr);
    route("bend", "value_changed", "sheet", "point");
    EXPECT_EQ(sheet->getCoordInterPolator(), bend);
}

TEST_F(SceneAnimationTest, SceneStartedAndUpdatedAtTheSameTimeShowsFractionZero)
{
    OneTimer* clock = timer("clock");
    position("move", Vector(3, 4, 5), Vector(9, 9, 9));
    OneMesh* box = mesh("box");
    route("clock", "fraction_changed", "move", "set_fraction");
    route("move", "value_changed", "box", "translation");
    // Starting and updating at the same time, 5.0, gives an elapsed time of 0, so the fraction is
    // 0 and the box sits on the first key.
    sceneAnimation::startTimers(nodes, 5.0);
    sceneAnimation::update(nodes, 5.0);
    EXPECT_FLOAT_EQ(clock->getFraction(), 0.0f);
    expectNear(box->getWorldMatrix().getTranslation(), Vector(3, 4, 5), "first key");

    // At 6.0 the elapsed time is 1 second of a 2-second cycle, so the fraction is 0.5, halfway
    // from (3,4,5) to (9,9,9).
    sceneAnimation::update(nodes, 6.0);
    expectNear(box->getWorldMatrix().getTranslation(), Vector(6, 6.5f, 7), "a second later, halfway");

    // Held at the end once the cycle is over, until the timers loop.
    sceneAnimation::update(nodes, 8.0);
    // At 8.0 the elapsed time is 3 seconds, longer than the 2-second cycle, so the box is held on
    // the last key.
    expectNear(box->getWorldMatrix().getTranslation(), Vector(9, 9, 9), "held");
    sceneAnimation::setTimersLoop(nodes, true);
    // Once looping, 3 seconds wraps to 1 second into the cycle, so the box is at fraction 0.5
    // again.
    sceneAnimation::update(nodes, 8.0);
    expectNear(box->getWorldMatrix().getTranslation(), Vector(6, 6.5f, 7), "looped");
}

TEST_F(SceneAnimationTest, UpdateWithoutTimersMarksNodesAndMorphsAtFractionZero)
{
    OneCoordInterPolator* bend = morph("bend", {0.0f, 0.5f}, 3);
    OneMesh* sheet = mesh("sheet", strip(3));
    sheet->setCoordInterPolator(bend);
    // Computing the world matrix clears the dirty flag first, so the later check proves that
    // update set it again.
    sheet->getWorldMatrix();
    ASSERT_FALSE(sheet->isDirty());
    // No timer is bound to the morph, so update applies it at fraction 0. Vertex i takes key 0's
    // position (i,1,0).
    sceneAnimation::update(nodes, 1.0);
    EXPECT_TRUE(sheet->isDirty());
    for (int i = 0; i < 3; ++i)
        expectNear(sheet->getMesh()->vertices[i], Vector(float(i), 1, 0), "key 0");
}

TEST_F(SceneAnimationTest, MorphBeforeItsFirstKeyLeavesTheMeshAsItWas)
{
    OneTimer* clock = timer("clock", 1.0f);
    OneCoordInterPolator* bend = morph("bend", {0.5f, 0.75f}, 3);
    bend->setTimer(clock);
    OneMesh* sheet = mesh("sheet", strip(3));
    sheet->setCoordInterPolator(bend);
    // The clock has a cycle of 1 and starts at 0, so an update at time t reads fraction t.
    sceneAnimation::startTimers(nodes, 0.0);
    // Fraction 0.25 comes before the first key at 0.5, so the strip keeps its own vertices at x =
    // -(i+1).
    sceneAnimation::update(nodes, 0.25);
    for (int i = 0; i < 3; ++i)
        expectNear(sheet->getMesh()->vertices[i], Vector(-float(i + 1), 0, 0), "untouched");
    // Fraction 0.625 is halfway between the keys at 0.5 and 0.75. Vertex 1 lies between (1,1,0)
    // and (11,1,0), giving (6,1,0).
    sceneAnimation::update(nodes, 0.625);
    expectNear(sheet->getMesh()->vertices[1], Vector(6, 1, 0), "halfway between the keys");
}

TEST_F(SceneAnimationTest, MorphWithAnotherVertexCountMorphsWhatBothHaveAndReportsOnce)
{
    OneCoordInterPolator* bend = morph("bend", {0.0f}, 3);
    // The wide strip has 4 vertices but the morph has 3 positions per key, so only vertices 0 to 2
    // move and vertex 3 stays at (-4,0,0).
    OneMesh* wide = mesh("wide", strip(4));
    wide->setCoordInterPolator(bend);
    OneCoordInterPolator* small = morph("small", {0.0f}, 5);
    // The narrow strip has 3 vertices against 5 key positions; its vertex count must not grow to
    // match.
    OneMesh* narrow = mesh("narrow", strip(3));
    narrow->setCoordInterPolator(small);
    sceneAnimation::update(nodes, 0.0);
    // A second update is run so the report count can show that mismatch reports are not repeated
    // each frame.
    sceneAnimation::update(nodes, 0.0);
    const Mesh& w = *wide->getMesh();
    expectNear(w.vertices[2], Vector(2, 1, 0), "keyed vertex");
    expectNear(w.vertices[3], Vector(-4, 0, 0), "vertex without key positions");
    EXPECT_EQ(narrow->getMesh()->getVertexCount(), 3);
    expectNear(narrow->getMesh()->vertices[2], Vector(2, 1, 0), "narrow");
    int reports = 0;
    for (const std::string& line : capture.lines())
        reports += line.rfind("Mesh::applyCoordinateKeys - ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(reports, 2); // one per mesh, not one per frame
}

TEST_F(SceneAnimationTest, EqualKeyStoresEndUpShared)
{
    // The values depend only on key number and slot, so a, c and d have identical keys and values.
    // b differs only in its second key, 0.5.
    OneCoordInterPolator* a = morph("a", {0.0f, 1.0f}, 2);
    OneCoordInterPolator* b = morph("b", {0.0f, 0.5f}, 2);
    OneCoordInterPolator* c = morph("c", {0.0f, 1.0f}, 2);
    OneCoordInterPolator* d = morph("d", {0.0f, 1.0f}, 2);
    OneCoordInterPolatorKeyValueSource* kept = a->getSource().get();
    // Each store matching an earlier one is dropped: its list slot is cleared and its index and
    // its morph are pointed at the first equal entry.
    sceneAnimation::shareCoordSources(nodes);
    EXPECT_EQ(nodes.coordSourceIndex[0], 0);
    EXPECT_EQ(nodes.coordSourceIndex[1], 1);
    EXPECT_EQ(nodes.coordSourceIndex[2], 0);
    EXPECT_EQ(nodes.coordSourceIndex[3], 0);
    EXPECT_FALSE(nodes.coordSources[2]);
    EXPECT_FALSE(nodes.coordSources[3]);
    EXPECT_EQ(c->getSource().get(), kept);
    EXPECT_EQ(d->getSource().get(), kept);
    EXPECT_NE(b->getSource().get(), kept);
    // The four references are the list slot plus a, c and d.
    EXPECT_EQ(kept->getRefCount(), 4); // the list and three morphs

    // Attaching binds every morph to the entry its index names; a bad index binds none.
    nodes.coordSourceIndex[1] = 7;
    sceneAnimation::attachCoordSources(nodes);
    EXPECT_EQ(a->getSource().get(), kept);
    EXPECT_FALSE(b->getSource());
    // Without a store, evaluate returns false.
    EXPECT_FALSE(b->evaluate(0.5f));
}

TEST_F(SceneAnimationTest, LookupsByNameTakeTheFirstMatchAndReportMissingNames)
{
    OneMesh* first = mesh("twin", strip(3));
    mesh("twin");
    // Two meshes share the name "twin"; lookups return the first one added.
    EXPECT_EQ(nodes.getOneMeshByName("twin").get(), first);
    EXPECT_EQ(nodes.getMeshByName("twin"), first->getMesh());
    light<OneOmni>("lamp");
    EXPECT_EQ(nodes.getOneLightByName("lamp")->getType(), OneLight::TYPE_OMNI);
    nodes.cameras.add(SmartPtr<OneCamera>(new OneCamera("eye")));
    EXPECT_TRUE(nodes.getOneCameraByName("eye"));
    EXPECT_TRUE(nodes.getOneCamera(0));
    // getOneCamera takes an index and returns empty for one past the end and for a negative index.
    EXPECT_FALSE(nodes.getOneCamera(1));
    EXPECT_FALSE(nodes.getOneCamera(-1));

    EXPECT_FALSE(nodes.getMeshByName("ghost"));
    EXPECT_FALSE(nodes.getOneMeshByName("ghost"));
    EXPECT_FALSE(nodes.getOneLightByName("ghost"));
    EXPECT_FALSE(nodes.getOneCameraByName("ghost"));
    // Each failed lookup above shows one message box, four in all, in call order. The last check
    // shows the caption repeats the text.
    ASSERT_EQ(capture.boxes().size(), 4u);
    EXPECT_EQ(capture.boxes()[0].text, "MeshContainer::getMeshByName - mesh:ghost not found");
    EXPECT_EQ(capture.boxes()[1].text, "MeshContainer::getOneMeshByName - mesh:ghost not found");
    EXPECT_EQ(capture.boxes()[2].text, "MeshContainer::getOneLightByName - light:ghost not found");
    EXPECT_EQ(capture.boxes()[3].text, "MeshContainer::getOneCameraByName - camera:ghost not found");
    EXPECT_EQ(capture.boxes()[3].caption, capture.boxes()[3].text);
}

TEST_F(SceneAnimationTest, ShadowPreparationFillsTheEdgesOfMeshesWithTriangles)
{
    SmartPtr<Mesh> box = new Mesh();
    meshShapes::cube(*box, false, false);
    mesh("box", box);
    // This node has no mesh, so shadow preparation must pass it over without failing.
    mesh("marker");
    sceneAnimation::prepareShadowInformation(nodes);
    // The cube has triangles, so preparation has built its winged edges and they are no longer
    // stale.
    EXPECT_FALSE(box->areWingedEdgesStale());
}

} // namespace
