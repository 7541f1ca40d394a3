/*
 * Tests VrmlWriter's text output: number formatting, the nesting of nodes, fields and children
 * lists with two spaces of indent per level, the defaults written for timers, interpolators,
 * viewpoints and lights, and the cross-references inside the sample scene. The node tests compare
 * the whole body after the header as one string. Any change to spacing, line breaks or field order
 * therefore fails them.
 */
#include "tools/datagen/SampleScene.h"
#include "tools/datagen/VrmlWriter.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// The text a writer produced after its header line.
std::string body(const VrmlWriter& w)
{
    // rfind(header, 0) can only match at position 0, so it tests for a prefix. The header,
    // including its blank line, is then stripped.
    const std::string header = "#VRML V2.0 utf8\n\n";
    EXPECT_EQ(w.text().rfind(header, 0), 0u);
    return w.text().substr(header.size());
}

} // namespace

TEST(VrmlWriterTest, NumbersArePlainDecimalsTheReaderTakes)
{
    // Expected forms: negative zero prints as 0, and magnitudes as small as 1e-7 print as 0. Large
    // or long values stay plain decimal with at most six fraction digits, for example 123456.789f,
    // stored as 123456.7890625, prints as 123456.789062. No exponent appears, and trailing zeros
    // are dropped.
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0"},     {-0.0f, "0"},       {1.0f, "1"},           {-2.5f, "-2.5"},         {0.85f, "0.85"},
        {1400.0f, "1400"}, {1e-7f, "0"},     {-1e-7f, "0"},         {123456.789f, "123456.789062"}, {3.141593f, "3.141593"},
        {1e10f, "10000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VrmlWriter::number(c.value), c.text) << c.value;
}

TEST(VrmlWriterTest, NodesFieldsAndListsTakeTheReadersForm)
{
    VrmlWriter w;
    // The call sequence shows the pairing rules. Each beginNode or beginNodeField is closed by an
    // endNode, and beginChildren by endChildren. A name argument becomes a DEF prefix; without one
    // the node is written bare.
    w.beginNode("Transform", "Box01");
    w.field("translation", VrmlVec3{1, 2, 3});
    w.field("rotation", VrmlRotation{0, 1, 0, 1.5f});
    w.beginChildren();
    w.beginNode("Shape");
    w.beginNodeField("appearance", "Appearance");
    w.use("material", "Paint");
    w.imageTexture("wall.jpg");
    w.endNode();
    VrmlMeshDesc mesh;
    mesh.coordName = "C1";
    // Four points make two triangles. The points are written three per line. Each triangle's three
    // indices end with -1, the IndexedFaceSet face terminator, and solid TRUE is written without
    // being asked for.
    mesh.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh.triangles = {0, 1, 2, 2, 3, 0};
    w.indexedFaceSet(mesh, "G1");
    w.endNode();
    w.endChildren();
    w.endNode();
    // A route is written at top level, after the closing brace, in the form ROUTE from TO to.
    w.route("T.fraction_changed", "P.set_fraction");
    EXPECT_EQ(body(w), "DEF Box01 Transform {\n"
                       "  translation 1 2 3\n"
                       "  rotation 0 1 0 1.5\n"
                       "  children [\n"
                       "    Shape {\n"
                       "      appearance Appearance {\n"
                       "        material USE Paint\n"
                       "        texture ImageTexture {\n"
                       "          url \"wall.jpg\"\n"
                       "        }\n"
                       "      }\n"
                       "      geometry DEF G1 IndexedFaceSet {\n"
                       "        solid TRUE\n"
                       "        coord DEF C1 Coordinate {\n"
                       "          point [\n"
                       "            0 0 0, 1 0 0, 1 1 0,\n"
                       "            0 1 0\n"
                       "          ]\n"
                       "        }\n"
                       "        coordIndex [\n"
                       "          0 1 2 -1,\n"
                       "          2 3 0 -1\n"
                       "        ]\n"
                       "      }\n"
                       "    }\n"
                       "  ]\n"
                       "}\n"
                       "ROUTE T.fraction_changed TO P.set_fraction\n");
}

TEST(VrmlWriterTest, TimersInterpolatorsLightsAndViewpoints)
{
    VrmlWriter w;
    // The false argument is written as loop FALSE.
    w.timeSensor("Clock", 2.5f, false);
    w.orientationInterpolator("Turn", {0, 1}, {{0, 1, 0, 0}, {0, 1, 0, 3}});
    VrmlViewpointDesc view;
    view.position = {0, 0, 5};
    view.description = "Front";
    // Only position and description are set. The expected text shows the writer's defaults for the
    // rest: orientation 0 0 1 0, and fieldOfView 0.785398, which is π/4 at six places.
    w.viewpoint(view, "Cam");
    VrmlPointLightDesc lamp;
    lamp.location = {1, 2, 3};
    w.pointLight(lamp, "Lamp");
    // sphere writes a geometry field holding a bare Sphere, with no DEF.
    w.sphere(0.5f);
    EXPECT_EQ(body(w), "DEF Clock TimeSensor {\n"
                       "  cycleInterval 2.5\n"
                       "  loop FALSE\n"
                       "}\n"
                       "DEF Turn OrientationInterpolator {\n"
                       "  key [\n"
                       "    0, 1\n"
                       "  ]\n"
                       "  keyValue [\n"
                       "    0 1 0 0, 0 1 0 3\n"
                       "  ]\n"
                       "}\n"
                       "DEF Cam Viewpoint {\n"
                       "  position 0 0 5\n"
                       "  orientation 0 0 1 0\n"
                       "  fieldOfView 0.785398\n"
                       "  description \"Front\"\n"
                       "}\n"
                       "DEF Lamp PointLight {\n"
                       "  intensity 1\n"
                       "  color 1 1 1\n"
                       "  location 1 2 3\n"
                       "  on TRUE\n"
                       "  radius 100\n"
                       "  attenuation 1 0 0\n"
                       "}\n"
                       "geometry Sphere {\n"
                       "  radius 0.5\n"
                       "}\n");
}

// The sample scene: every route names nodes defined in it, the shared mesh and material
// are defined before they are used, and no number has an exponent.
TEST(VrmlWriterTest, TheSampleSceneIsSelfConsistent)
{
    // The sample scene is checked with regexes. DEF names must be unique, each listed node type
    // must occur, routes and USEs must refer to defined names, and no number may have an exponent.
    const std::string scene = sampleSceneText();
    std::set<std::string> defined;
    const std::regex def("DEF (\\w+) (\\w+)");
    // insert().second is false when the name was already in the set, which flags a duplicate DEF.
    for (auto it = std::sregex_iterator(scene.begin(), scene.end(), def); it != std::sregex_iterator(); ++it)
        EXPECT_TRUE(defined.insert((*it)[1]).second) << "defined twice: " << (*it)[1];
    for (const char* node : {"Viewpoint", "DirectionalLight", "PointLight", "TimeSensor", "OrientationInterpolator",
                             "PositionInterpolator", "IndexedFaceSet", "ImageTexture", "Material", "Sphere"})
        EXPECT_NE(scene.find(node), std::string::npos) << node;

    const std::regex route("ROUTE (\\w+)\\.\\w+ TO (\\w+)\\.\\w+");
    int routes = 0;
    // The node name before the dot on each side of a ROUTE must be a DEF name. Exactly four routes
    // are expected.
    for (auto it = std::sregex_iterator(scene.begin(), scene.end(), route); it != std::sregex_iterator(); ++it, ++routes) {
        EXPECT_TRUE(defined.count((*it)[1])) << (*it)[0];
        EXPECT_TRUE(defined.count((*it)[2])) << (*it)[0];
    }
    EXPECT_EQ(routes, 4);
    const std::regex use("USE (\\w+)");
    for (auto it = std::sregex_iterator(scene.begin(), scene.end(), use); it != std::sregex_iterator(); ++it) {
        // For each USE, the first "DEF name " must come before the USE's position. A name that is
        // never defined gives npos, which exceeds any position and so fails.
        const std::size_t at = scene.find("DEF " + (*it)[1].str() + " ");
        EXPECT_LT(at, static_cast<std::size_t>(it->position())) << (*it)[0];
    }
    // An exponent appears as a digit followed by e or E and then a sign or digit. Letters after
    // non-digits do not match.
    EXPECT_FALSE(std::regex_search(scene, std::regex("[0-9][eE][-+0-9]"))) << "no exponents";
    EXPECT_NE(scene.find("url \"samplechecker.jpg\""), std::string::npos) << "its texture is in the data set";
}
