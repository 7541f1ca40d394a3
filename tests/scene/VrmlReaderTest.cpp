/*
 * Checks how VrmlImport turns a VRML text into a tree of VrmlSection entries, through the
 * VrmlTreeTest fixture. parse builds a tree from a text, outline lists each entry of a section as
 * its type and name, and at walks entry indices down through nested sections. find, floats and
 * ints read single entries and arrays, while capture collects the message boxes and lines raised
 * during a read. The tests cover naming by DEF, which fields and nodes become entries, unknown
 * nodes passed over whole, lists with or without commas and brackets, USE sharing, routes, lights,
 * how a read ends and the nesting limit.
 */
#include "tests/scene/VrmlTree.h"

#include <string>
#include <vector>

using Outline = std::vector<std::string>;

TEST_F(VrmlTreeTest, ADefNameNamesTheNodeAndItsFieldsAndChildrenAreEntries)
{
    SmartPtr<VrmlSection> root = parse("#VRML V2.0 utf8\n"
                                       "DEF Box01 Transform {\n"
                                       "  translation 1 2 3\n"
                                       "  center 5 5 5\n"
                                       "  children [ Shape { } ]\n"
                                       "}\n");
    // The DEF name becomes the node's name, so the root reads "Transform Box01".
    ASSERT_EQ(outline(*root), Outline{"Transform Box01"});
    const VrmlSection& box = *root->getEntry(0).getSection();
    // translation is kept as a Vector while center adds no entry, and the children list becomes
    // one Children entry.
    EXPECT_EQ(outline(box), (Outline{"Vector translation", "Children children"}));
    Vector t;
    ASSERT_TRUE(box.getEntry(0).getVector(t));
    EXPECT_FLOAT_EQ(t.x, 1.0f);
    EXPECT_FLOAT_EQ(t.y, 2.0f);
    EXPECT_FLOAT_EQ(t.z, 3.0f);
    // The Shape inside the list is listed as "Shape shape".
    EXPECT_EQ(outline(*box.getEntry(1).getSection()), Outline{"Shape shape"});
}

// Without DEF the name is whatever token came before the type word.
TEST_F(VrmlTreeTest, ANodeWithoutDefIsNamedByTheTokenBeforeIt)
{
    SmartPtr<VrmlSection> root = parse("Transform { } Transform { children [ Transform { } ] }");
    // The first Transform gets an empty name because no token precedes it, the second gets the "}"
    // that closed the first, and the nested one gets the "[" that opened its list.
    ASSERT_EQ(outline(*root), (Outline{"Transform ", "Transform }"}));
    const VrmlSection& second = *root->getEntry(1).getSection();
    EXPECT_EQ(outline(*second.getEntry(0).getSection()), Outline{"Transform ["});
}

TEST_F(VrmlTreeTest, UnknownNodesVanishWhileTheNodesInsideThemAreRead)
{
    // Only Transforms reach the root: WorldInfo, NavigationInfo, Background, the top-level Shape
    // and the Group give no entry of their own, and A comes out of the Group to the root.
    SmartPtr<VrmlSection> root = parse("WorldInfo { title \"t\" info [ \"x\" ] }\n"
                                       "NavigationInfo { type [ \"EXAMINE\" \"ANY\" ] }\n"
                                       "Background { skyColor [ 0 0 0 ] }\n"
                                       "Group { children [ DEF A Transform { } ] }\n"
                                       "Shape { geometry IndexedFaceSet { coordIndex [ 0 1 2 -1 ] } }\n"
                                       "DEF B Transform { fontStyle FontStyle { } translation 1 1 1 }\n"
                                       "DEF C Transform { }");
    // The FontStyle value is passed over whole: B keeps the translation after it.
    EXPECT_EQ(outline(*root), (Outline{"Transform A", "Transform B", "Transform C"}));
    EXPECT_EQ(outline(*root->getEntry(1).getSection()), Outline{"Vector translation"});
}

// An unknown node given as a field value (as exporters write extensions) is passed over to
// its own closing brace; the node holding it and everything after it stay whole. Quoted text
// inside it may hold braces.
TEST_F(VrmlTreeTest, AnUnknownNodeValueInsideAKnownNodeIsPassedOverWhole)
{
    // Each case is one text placed inside an Appearance, which itself sits deep inside a Transform
    // together with a sphere-mapped texCoord and a second Transform B, so any over- or under-read
    // would show in the outlines below.
    const struct {
        const char* inside;
        Outline expected;
    } cases[] = {
        {"material Material { normalTexture ImageTexture { url \"n.png\" } diffuseColor 1 0 0 }",
         {"Material material"}},
        {"material Material { normalTexture ImageTexture { url \"a{b}.png\" repeatS TRUE } diffuseColor 1 0 0 }",
         {"Material material"}},
        {"material Material { ext DEF X Ext { inner Ext { } list [ Ext { } ] } diffuseColor 1 0 0 }",
         {"Material material"}},
        {"material Material { diffuseColor 1 0 0 } texture PixelTexture { image 1 1 3 0xFF0000 } "
         "textureTransform TextureTransform { scale 2 2 }",
         {"Material material", "TextureTransform textureTransform"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inside);
        SmartPtr<VrmlSection> root =
            parse(std::string("DEF A Transform { children [ Shape { appearance Appearance { ") + c.inside +
                  " } geometry DEF G IndexedFaceSet { texCoord TextureCoordinateGenerator { mode \"SPHERE\" } "
                  "coordIndex [ 0 1 2 -1 ] } } DEF B Transform { } ] translation 1 2 3 }\n"
                  "DEF C Transform { }");
        // No case raises a message box.
        EXPECT_TRUE(capture.boxes().empty());
        ASSERT_EQ(outline(*root), (Outline{"Transform A", "Transform C"}));
        const VrmlSection& a = *root->getEntry(0).getSection();
        ASSERT_EQ(outline(a), (Outline{"Children children", "Vector translation"}));
        const VrmlSection& children = at(a, {0});
        // B stays in A's children list after the Shape, so the Shape was closed at its own brace.
        ASSERT_EQ(outline(children), (Outline{"Shape shape", "Transform B"}));
        const VrmlSection& shape = at(children, {0});
        ASSERT_EQ(outline(shape), (Outline{"Appearance appearance", "IndexedFaceSet G"}));
        EXPECT_EQ(outline(at(shape, {0})), c.expected);
        // diffuseColor, written after the passed-over value, is still read into the Material.
        EXPECT_EQ(outline(at(shape, {0, 0})), Outline{"Vector diffuseColor"});
        // The TextureCoordinateGenerator adds no entry, so G lists only its coordIndex.
        EXPECT_EQ(outline(at(shape, {1})), Outline{"Array coordIndex"});
    }
}

// A Group (or any node the reader does not know) inside a children list hands its nodes to
// the list, with or without brackets, and the list goes on after it.
TEST_F(VrmlTreeTest, TheNodesOfAGroupInsideAChildrenListBelongToTheList)
{
    // P's list holds a Group with A and a Billboard with B, then C; Q's children is a bare Group
    // with no brackets around it.
    SmartPtr<VrmlSection> root =
        parse("DEF P Transform { children [ Group { children [ DEF A Transform { } Billboard { children [ "
              "DEF B Transform { } ] } ] } DEF C Transform { } ] translation 1 2 3 }\n"
              "DEF Q Transform { children Group { children [ DEF D Transform { } ] } translation 1 2 3 }");
    ASSERT_EQ(outline(*root), (Outline{"Transform P", "Transform Q"}));
    EXPECT_EQ(outline(at(*root, {0})), (Outline{"Children children", "Vector translation"}));
    // A, B (from two levels down) and C end up side by side in P's list, in text order.
    EXPECT_EQ(outline(at(*root, {0, 0})), (Outline{"Transform A", "Transform B", "Transform C"}));
    EXPECT_EQ(outline(at(*root, {1})), (Outline{"Children children", "Vector translation"}));
    // Without brackets the Group still hands D to Q's list, and translation after it is still
    // read.
    EXPECT_EQ(outline(at(*root, {1, 0})), Outline{"Transform D"});
}

// A text that ends inside a node or statement, or holds no token at all, is read as far as it
// goes and says so; one that ends between nodes is whole.
TEST_F(VrmlTreeTest, ATextEndingInsideANodeIsReadAsCutShort)
{
    // Blank, comment-only and header-only texts are empty. Closed nodes, a trailing comment
    // without a line break, a Group and a complete ROUTE are whole. Texts ending inside a list, a
    // number run, a quoted string, an unknown node, a Group, a WorldInfo or a ROUTE without its
    // target are cut.
    const struct {
        const char* text;
        VrmlImport::ReadEnd end;
    } cases[] = {
        {"", VrmlImport::READ_EMPTY},
        {" \r\n\t", VrmlImport::READ_EMPTY},
        {"#VRML V2.0 utf8\n# nothing else", VrmlImport::READ_EMPTY},
        {"DEF A Transform { children [ Shape { } ] }", VrmlImport::READ_WHOLE},
        {"DEF A Transform { } # a comment without a line break", VrmlImport::READ_WHOLE},
        {"Group { children [ DEF A Transform { } ] }", VrmlImport::READ_WHOLE},
        {"DEF A Transform { } ROUTE A.b TO C.d", VrmlImport::READ_WHOLE},
        {"DEF A Transform { children [ Shape { } ]", VrmlImport::READ_CUT_INSIDE_NODE},
        {"DEF A Transform { children [ Shape { }", VrmlImport::READ_CUT_INSIDE_NODE},
        {"DEF A Transform { translation 1 2", VrmlImport::READ_CUT_INSIDE_NODE},
        {"DEF A Transform { children [ Shape { geometry IndexedFaceSet { coordIndex [ 0 1 2",
         VrmlImport::READ_CUT_INSIDE_NODE},
        {"DEF A Transform { children [ Shape { appearance Appearance { texture ImageTexture { url \"a.j",
         VrmlImport::READ_CUT_INSIDE_NODE},
        {"DEF A Transform { ext Ext { x 1", VrmlImport::READ_CUT_INSIDE_NODE},
        {"DEF A Transform { } Group { children [ DEF B Transform { } ]", VrmlImport::READ_CUT_INSIDE_NODE},
        {"DEF A Transform { } WorldInfo { info [ \"cut", VrmlImport::READ_CUT_INSIDE_NODE},
        {"DEF A Transform { } ROUTE A.b TO", VrmlImport::READ_CUT_INSIDE_NODE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        VrmlImport reader(nullptr);
        // The reader is driven directly, not through the fixture, so its end state can be asked
        // for.
        reader.parseText(c.text, int(std::string(c.text).size()));
        EXPECT_EQ(reader.getReadEnd(), c.end);
        // wasReadWhole is true for READ_WHOLE alone; a cut read counts as not whole.
        EXPECT_EQ(reader.wasReadWhole(), c.end == VrmlImport::READ_WHOLE);
        // What was read before the end stays.
        if (c.end != VrmlImport::READ_EMPTY) {
            // A node cut short is kept in the root as far as it was read.
            EXPECT_GE(reader.getRoot()->getCount(), 1);
        }
    }
}

TEST_F(VrmlTreeTest, ChildrenTakeABracketedListOrOneNodeWithoutDef)
{
    SmartPtr<VrmlSection> root = parse("DEF P Transform { children Shape { } }\n"
                                       "DEF Q Transform { children DEF S Shape { } }\n"
                                       "DEF R Transform { children [ DEF L PointLight { on TRUE } Shape { } "
                                       "DEF T TimeSensor { } DEF K Transform { } ] }");
    ASSERT_EQ(outline(*root), (Outline{"Transform P", "Transform Q", "Transform R"}));
    // Without brackets children takes one node: P keeps its Shape.
    EXPECT_EQ(outline(*find(*root->getEntry(0).getSection(), "children")->getSection()), Outline{"Shape shape"});
    // A DEF before the single bracketless node leaves Q's Children entry empty.
    EXPECT_EQ(find(*root->getEntry(1).getSection(), "children")->getSection()->getCount(), 0);
    // Inside brackets DEF is fine, and a light, a sensor and a Transform stay beside the Shape in
    // order.
    EXPECT_EQ(outline(*find(*root->getEntry(2).getSection(), "children")->getSection()),
              (Outline{"PointLight L", "Shape shape", "TimeSensor T", "Transform K"}));
}

TEST_F(VrmlTreeTest, AShapeHoldsItsAppearanceAndGeometry)
{
    SmartPtr<VrmlSection> root = parse("DEF X Transform { children [ Shape {\n"
                                       "  appearance Appearance {\n"
                                       "    material DEF M Material { diffuseColor 1 0 0 transparency 0.5 shininess 0.2 }\n"
                                       "    texture ImageTexture { url \"maps/wall.jpg\" repeatS FALSE }\n"
                                       "    textureTransform TextureTransform { scale 2 2 translation 0.5 0 rotation 1 }\n"
                                       "  }\n"
                                       "  geometry DEF G IndexedFaceSet {\n"
                                       "    ccw TRUE solid FALSE creaseAngle 0.5\n"
                                       "    coord DEF C Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] }\n"
                                       "    texCoord DEF TC TextureCoordinate { point [ 0 0, 1 0, 1 1 ] }\n"
                                       "    normal Normal { vector [ 0 0 1 ] }\n"
                                       "    color Color { color [ 1 0 0, 0 1 0 ] }\n"
                                       "    coordIndex [ 0 1 2 -1 ] texCoordIndex [ 0 1 2 -1 ]\n"
                                       "    normalIndex [ 0 0 0 -1 ] colorIndex [ 0 1 1 -1 ]\n"
                                       "  }\n"
                                       "} ] }");
    const VrmlSection& shape = at(*root, {0, 0, 0});
    EXPECT_EQ(outline(shape), (Outline{"Appearance appearance", "IndexedFaceSet G"}));
    const VrmlSection& appearance = *shape.getEntry(0).getSection();
    // The DEF'd Material is named M while the texture and the transform take their field names.
    EXPECT_EQ(outline(appearance), (Outline{"Material M", "ImageTexture texture", "TextureTransform textureTransform"}));
    EXPECT_EQ(outline(*appearance.getEntry(0).getSection()),
              (Outline{"Vector diffuseColor", "Float transparency", "Float shininess"}));
    // The transform's "0.5 0" translation is held as a Vector and its rotation as a Float.
    EXPECT_EQ(outline(*appearance.getEntry(2).getSection()),
              (Outline{"Vector scale", "Vector translation", "Float rotation"}));
    String url;
    ASSERT_TRUE(appearance.getEntry(1).getSection()->getEntry(0).getString(url));
    EXPECT_EQ(url, "maps/wall.jpg");

    const VrmlSection& faces = *shape.getEntry(1).getSection();
    // creaseAngle adds no entry; coord and texCoord keep their DEF names while normal and color
    // take field names.
    EXPECT_EQ(outline(faces),
              (Outline{"Bool ccw", "Bool solid", "Coordinate C", "TextureCoordinate TC", "Normal normal", "Color color",
                       "Array coordIndex", "Array texCoordIndex", "Array normalIndex", "Array colorIndex"}));
    // The three 2D texture points come out as nine floats, (0,0,0), (1,0,0), (1,1,0), each with a
    // zero third value.
    EXPECT_EQ(floats(*faces.getEntry(3).getSection()->getEntry(0).getArray()),
              (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0}));
    // Two colours give six floats.
    EXPECT_EQ(floats(*faces.getEntry(5).getSection()->getEntry(0).getArray()),
              (std::vector<float>{1, 0, 0, 0, 1, 0}));
}

TEST_F(VrmlTreeTest, ListElementsMayOrMayNotBeSeparatedByCommas)
{
    // Three Coordinate nodes and three coordIndex lists: commas between points, no commas, a
    // trailing comma, commas between every index, and an empty list.
    SmartPtr<VrmlSection> root = parse("Transform { children [ Shape { geometry IndexedFaceSet {\n"
                                       "  coord Coordinate { point [ 1 2 3, 4 5 6 ] }\n"
                                       "  coord Coordinate { point [ 1 2 3 4 5 6 ] }\n"
                                       "  coord Coordinate { point [1 2 3,4 5 6,] }\n"
                                       "  coordIndex [ 0 1 2 -1, 2 3 0 -1 ]\n"
                                       "  coordIndex [0,1,2,-1,] coordIndex [ ]\n"
                                       "} } ] }");
    const VrmlSection& faces = at(*root, {0, 0, 0, 0});
    // A repeated field is appended again rather than replacing the earlier one, so six fields give
    // six entries.
    ASSERT_EQ(faces.getCount(), 6);
    const std::vector<float> points{1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(floats(*faces.getEntry(i).getSection()->getEntry(0).getArray()), points) << i;
    EXPECT_EQ(ints(*faces.getEntry(3).getArray()), (std::vector<int>{0, 1, 2, -1, 2, 3, 0, -1}));
    EXPECT_EQ(ints(*faces.getEntry(4).getArray()), (std::vector<int>{0, 1, 2, -1}));
    // Empty brackets give an array with no elements, not a missing entry.
    EXPECT_EQ(faces.getEntry(5).getArray()->getCount(), 0);
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(VrmlTreeTest, InterpolatorsReadTheirKeysAndValuesByType)
{
    SmartPtr<VrmlSection> root = parse("DEF P PositionInterpolator { key [ 0 0.5 1 ] keyValue [ 0 0 0, 1 2 3, 4 5 6 ] }\n"
                                       "DEF O OrientationInterpolator { key [ 0 1 ] keyValue [ 0 1 0 0, 0 1 0 3.14 ] }\n"
                                       "DEF K ColorInterpolator { key [ 0 ] keyValue [ 1 0 0 ] }\n"
                                       "DEF M CoordinateInterpolator { key [ 0 1 ] keyValue [ 0 0 0 1 1 1 ] }");
    EXPECT_EQ(outline(*root), (Outline{"PositionInterpolator P", "OrientationInterpolator O", "ColorInterpolator K",
                                       "CoordinateInterpolator M"}));
    const VrmlSection& p = *root->getEntry(0).getSection();
    EXPECT_EQ(outline(p), (Outline{"Array key", "Array keyValue"}));
    // Keys stay single floats: three keys give three floats.
    EXPECT_EQ(floats(*p.getEntry(0).getArray()), (std::vector<float>{0, 0.5f, 1}));
    // Nine keyValue numbers are read as three points.
    EXPECT_EQ(floats(*p.getEntry(1).getArray()), (std::vector<float>{0, 0, 0, 1, 2, 3, 4, 5, 6}));
    const VrmlArray& rotations = *root->getEntry(1).getSection()->getEntry(1).getArray();
    ASSERT_EQ(rotations.getCount(), 2);
    Quaternion q;
    // Each rotation is one Quaternion element with its angle in w.
    ASSERT_TRUE(rotations.getElement(1).getQuaternion(q));
    EXPECT_FLOAT_EQ(q.w, 3.14f);
    // Six keyValue numbers give two elements, grouped in threes.
    EXPECT_EQ(root->getEntry(3).getSection()->getEntry(1).getArray()->getCount(), 2);
}

TEST_F(VrmlTreeTest, AListWithoutItsBracketIsFatalAndReadUpToTheNextClosingBracket)
{
    // Each index field is written without its '['; the expected message names the method that
    // reads that field.
    const struct {
        const char* field;
        const char* message;
    } cases[] = {
        {"coordIndex", "VrmlImport::readArrayCoordIndex - couldn't read array"},
        {"texCoordIndex", "VrmlImport::readArrayTexCoordIndex - couldn't read array"},
        {"colorIndex", "VrmlImport::readArrayColorIndex - couldn't read array"},
        {"normalIndex", "VrmlImport::readArrayNormalIndex - couldn't read array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        capture.clear();
        SmartPtr<VrmlSection> root = parse(std::string("Transform { children [ Shape { geometry IndexedFaceSet { ") +
                                           c.field + " 0 1 2 -1 ] } } ] }");
        // One box is raised, with the same message as text and caption, and the list is still read
        // up to the "]".
        ASSERT_EQ(capture.boxes().size(), 1u);
        EXPECT_EQ(capture.boxes()[0].text, c.message);
        EXPECT_EQ(capture.boxes()[0].caption, c.message);
        const VrmlSection& faces = at(*root, {0, 0, 0, 0});
        // The token in the bracket's place is taken by the check.
        EXPECT_EQ(ints(*find(faces, c.field)->getArray()), (std::vector<int>{1, 2, -1}));
    }
    // A point list without its bracket, under Coordinate or TextureCoordinate, gives the same
    // message.
    for (const char* text : {"Transform { children [ Shape { geometry IndexedFaceSet { coord Coordinate { point 1 ] } } } ] }",
                             "Transform { children [ Shape { geometry IndexedFaceSet { texCoord TextureCoordinate { point 1 ] } } } ] }"}) {
        capture.clear();
        parse(text);
        ASSERT_EQ(capture.boxes().size(), 1u);
        EXPECT_EQ(capture.boxes()[0].text, "VrmlImport::readArrayPoint - couldn't read array");
    }
    capture.clear();
    // Each list without its bracket raises its own box, in text order, and the read goes on to the
    // next field.
    parse("PositionInterpolator { key 0 ] keyValue 1 ] }");
    ASSERT_EQ(capture.boxes().size(), 2u);
    EXPECT_EQ(capture.boxes()[0].text, "VrmlImport::readArrayKey - couldn't read array");
    EXPECT_EQ(capture.boxes()[1].text, "VrmlImport::readArrayKeyValue - couldn't read array");
}

TEST_F(VrmlTreeTest, ARouteHoldsItsTwoPathsAndATOOutOfPlaceIsFatal)
{
    SmartPtr<VrmlSection> root = parse("ROUTE T.fraction_changed TO P.set_fraction\n"
                                       "ROUTE A.b c.d X.y\n"
                                       "DEF Q Transform { ROUTE E.f TO G.h }");
    // Every ROUTE is listed as "ROUTE ROUTE", one at the root or inside the node that holds it.
    ASSERT_EQ(outline(*root), (Outline{"ROUTE ROUTE", "ROUTE ROUTE", "Transform Q"}));
    const auto paths = [](const VrmlSection& route) {
        String from, to;
        EXPECT_EQ(outline(route), (Outline{"String From", "String To"}));
        route.getEntry(0).getString(from);
        route.getEntry(1).getString(to);
        return std::string(from.getCString()) + " -> " + to.getCString();
    };
    EXPECT_EQ(paths(*root->getEntry(0).getSection()), "T.fraction_changed -> P.set_fraction");
    // In "A.b c.d X.y" the middle word is not TO; From takes the first path, To the third, and one
    // box is raised.
    EXPECT_EQ(paths(*root->getEntry(1).getSection()), "A.b -> X.y");
    EXPECT_EQ(paths(*root->getEntry(2).getSection()->getEntry(0).getSection()), "E.f -> G.h");
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "VrmlImport::readRoute - buggin (no to in the middle)");
}

TEST_F(VrmlTreeTest, UseReferencesNameTheGeometryAndShareCoordinatesAndMaterials)
{
    // A defines M1, C1, T1 and G1; B refers to them with USE in its material, coord, texCoord and
    // geometry.
    SmartPtr<VrmlSection> root = parse("DEF A Transform { children [ Shape {\n"
                                       "  appearance Appearance { material DEF M1 Material { } }\n"
                                       "  geometry DEF G1 IndexedFaceSet { coord DEF C1 Coordinate { point [ 1 2 3 ] }\n"
                                       "    texCoord DEF T1 TextureCoordinate { point [ 0 1 ] } }\n"
                                       "} ] }\n"
                                       "DEF B Transform { children [ Shape {\n"
                                       "  appearance Appearance { material USE M1 }\n"
                                       "  geometry IndexedFaceSet { coord USE C1 texCoord USE T1 }\n"
                                       "} Shape { geometry USE G1 } ] }");
    // shapes(i) gives the Children section of root entry i.
    const auto shapes = [&](int i) {
        return root->getEntry(i).getSection()->getEntry(0).getSection();
    };
    const VrmlSection& firstShape = *shapes(0)->getEntry(0).getSection();
    // Entry 1 of the first Shape is its IndexedFaceSet, whose entries 0 and 1 are the coord and
    // texCoord; entry 0 is the Appearance, whose entry 0 is the Material.
    VrmlSection* coord = firstShape.getEntry(1).getSection()->getEntry(0).getSection();
    VrmlSection* texCoord = firstShape.getEntry(1).getSection()->getEntry(1).getSection();
    VrmlSection* material = firstShape.getEntry(0).getSection()->getEntry(0).getSection();

    const VrmlSection& secondShape = *shapes(1)->getEntry(0).getSection();
    const VrmlSection& faces = *secondShape.getEntry(1).getSection();
    EXPECT_EQ(outline(faces), (Outline{"Coordinate C1", "TextureCoordinate T1"}));
    // A USE puts the defined section itself into the tree, listed under its DEF name, rather than
    // a copy.
    EXPECT_EQ(faces.getEntry(0).getSection(), coord);
    EXPECT_EQ(faces.getEntry(1).getSection(), texCoord);
    EXPECT_EQ(outline(*secondShape.getEntry(0).getSection()), Outline{"Material M1"});
    EXPECT_EQ(secondShape.getEntry(0).getSection()->getEntry(0).getSection(), material);
    // Held by the defining entry and by the reference.
    EXPECT_EQ(coord->getRefCount(), 2);

    const VrmlSection& thirdShape = *shapes(1)->getEntry(1).getSection();
    // A USE as geometry becomes a "USE geometry" entry holding only the referenced name as a
    // string.
    ASSERT_EQ(outline(thirdShape), Outline{"USE geometry"});
    String name;
    ASSERT_TRUE(thirdShape.getEntry(0).getString(name));
    EXPECT_EQ(name, "G1");
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(VrmlTreeTest, AUseOfAnUnknownOrEnclosingNodeAddsNothing)
{
    SmartPtr<VrmlSection> root = parse("DEF A Transform { children [ Shape { geometry IndexedFaceSet {\n"
                                       "  coord USE Nowhere\n"
                                       "  coord USE A\n"
                                       "} } ] }");
    const VrmlSection& faces = at(*root, {0, 0, 0, 0});
    // Neither the unknown name nor the enclosing A adds an entry.
    EXPECT_EQ(faces.getCount(), 0);
    EXPECT_TRUE(capture.contains("VrmlImport::getSectionByName - section not found"));
    EXPECT_TRUE(capture.contains("VrmlImport::readSectionUse - reference to an enclosing node:A"));
    // The look-up's own line names nothing; the author reads the names, on stderr too.
    EXPECT_EQ(capture.userLines(), (std::vector<std::string>{"VrmlImport::readSectionUse - USE of a name no node bears:Nowhere",
                                                             "VrmlImport::readSectionUse - reference to an enclosing node:A"}));
    // Both cases log lines only; no message box is raised.
    EXPECT_TRUE(capture.boxes().empty());
}

// Breadth first: a name defined twice resolves to the shallower definition.
TEST_F(VrmlTreeTest, ANameDefinedTwiceResolvesToTheShallowerNode)
{
    const std::string text = "DEF Outer Transform { children [ DEF N Transform { } ] }\n"
                             "DEF N Transform { translation 1 1 1 }";
    VrmlImport reader(nullptr);
    reader.parseText(text.data(), int(text.size()));
    // The deeper N comes first in the text, yet the lookup gives root entry 1, the later,
    // top-level one; an unknown name gives nullptr.
    EXPECT_EQ(reader.getSectionByName("N"), reader.getRoot()->getEntry(1).getSection());
    EXPECT_EQ(reader.getSectionByName("Missing"), nullptr);
}

TEST_F(VrmlTreeTest, ASphereIsReadOnlyRightAfterGeometry)
{
    SmartPtr<VrmlSection> root = parse("Transform { children [ Shape { geometry Sphere { radius 2 } }\n"
                                       "Shape { geometry DEF S Sphere { radius 3 } } ] }");
    const VrmlSection& children = *root->getEntry(0).getSection()->getEntry(0).getSection();
    // Right after geometry, a Sphere is read with its radius as a Float.
    EXPECT_EQ(outline(*children.getEntry(0).getSection()), Outline{"Sphere geometry"});
    EXPECT_EQ(outline(*children.getEntry(0).getSection()->getEntry(0).getSection()), Outline{"Float radius"});
    // With DEF S between geometry and Sphere the second Shape gets no entry.
    EXPECT_EQ(children.getEntry(1).getSection()->getCount(), 0);
}

TEST_F(VrmlTreeTest, ASwitchKeepsItsChoiceListAndRoutes)
{
    SmartPtr<VrmlSection> root = parse("DEF Sw Switch { whichChoice 0 choice [ DEF A Transform { } DEF B Transform { } ]\n"
                                       "  ROUTE T.fraction_changed TO P.set_fraction }");
    const VrmlSection& sw = *root->getEntry(0).getSection();
    // whichChoice is held as an Int, the choice list as a Choice entry, and a route inside the
    // Switch as one more entry.
    EXPECT_EQ(outline(sw), (Outline{"Int whichChoice", "Choice choice", "ROUTE ROUTE"}));
    EXPECT_EQ(outline(*sw.getEntry(1).getSection()), (Outline{"Transform A", "Transform B"}));
}

TEST_F(VrmlTreeTest, LightsReadTheirFields)
{
    SmartPtr<VrmlSection> root = parse("DEF S SpotLight { intensity 0.5 color 1 0 0 location 1 2 3 direction 0 -1 0 "
                                       "cutOffAngle 0.8 beamWidth 0.4 on TRUE radius 50 attenuation 1 0 0 }\n"
                                       "DEF P PointLight { attenuation 1 0.5 0 radius 100 }\n"
                                       "DEF D DirectionalLight { direction 0 0 -1 on FALSE ambientIntensity 0.2 }");
    // A spot light's attenuation is not among its fields.
    EXPECT_EQ(outline(*root->getEntry(0).getSection()),
              (Outline{"Float intensity", "Vector color", "Vector location", "Vector direction", "Float cutOffAngle",
                       "Float beamWidth", "Bool on", "Float radius"}));
    // A point light keeps attenuation as a Vector along with its radius.
    EXPECT_EQ(outline(*root->getEntry(1).getSection()), (Outline{"Vector attenuation", "Float radius"}));
    // ambientIntensity adds no entry to a directional light.
    EXPECT_EQ(outline(*root->getEntry(2).getSection()), (Outline{"Vector direction", "Bool on"}));
}

// Nesting beyond the limit (in nodes: the children lists between them do not count) is
// reported once and ends the reading, whatever follows.
TEST_F(VrmlTreeTest, NestingBeyondTheLimitStopsTheReading)
{
    // nested(levels) opens a Transform with a children list per level, closes them all, then adds
    // a top-level DEF After Transform.
    const auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += "Transform { children [ ";
        for (int i = 0; i < levels; ++i)
            text += "] } ";
        return text + "DEF After Transform { }";
    };
    // 5000 levels is far over the limit, so After is never reached.
    SmartPtr<VrmlSection> root = parse(nested(5000));
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "VrmlImport::parse - nodes nested too deep, reading stopped");
    // The root holds only the first, outermost Transform.
    ASSERT_EQ(root->getCount(), 1);
    // The walk follows first entries down and counts each section on the way that holds at least
    // one entry.
    int depth = 0;
    for (const VrmlSection* s = root.get(); s && s->getCount() > 0; s = s->getEntry(0).getSection())
        ++depth;
    // The root, then a Transform and its list for each level read.
    EXPECT_EQ(depth, 1 + 2 * int(VrmlImport::MAX_NESTING));

    // Just within the limit everything is read; one more level is not.
    for (int levels : {int(VrmlImport::MAX_NESTING), int(VrmlImport::MAX_NESTING) + 1}) {
        SCOPED_TRACE(levels);
        capture.clear();
        VrmlImport reader(nullptr);
        const std::string text = nested(levels);
        reader.parseText(text.data(), int(text.size()));
        const bool within = levels <= int(VrmlImport::MAX_NESTING);
        EXPECT_EQ(capture.boxes().empty(), within);
        // Over the limit the read end is READ_STOPPED_TOO_DEEP, not a cut inside a node.
        EXPECT_EQ(reader.getReadEnd(), within ? VrmlImport::READ_WHOLE : VrmlImport::READ_STOPPED_TOO_DEEP);
        // Within the limit the root holds the outer Transform and After; one level more and only
        // the outer Transform is kept.
        EXPECT_EQ(outline(*reader.getRoot()).size(), within ? 2u : 1u);
    }
}
