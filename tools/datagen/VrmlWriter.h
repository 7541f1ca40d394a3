#pragma once

#include <string>
#include <vector>

// Values of a VRML 97 file.
struct VrmlVec2 {
    float u, v;
};
struct VrmlVec3 {
    float x, y, z;
};
// Axis and angle in radians.
struct VrmlRotation {
    float x, y, z, angle;
};

struct VrmlMaterialDesc {
    VrmlVec3 diffuseColor{0.8f, 0.8f, 0.8f};
    float ambientIntensity = 0.2f;
    VrmlVec3 specularColor{0.0f, 0.0f, 0.0f};
    float shininess = 0.2f;
    float transparency = 0.0f;
    VrmlVec3 emissiveColor{0.0f, 0.0f, 0.0f};
};

// Triangles only: three indices per face into points, and (when texture points are given)
// three per face into texPoints.
struct VrmlMeshDesc {
    std::vector<VrmlVec3> points;
    // One normal per point (none when empty): the faces' corners take them by coordIndex;
    // or, when faceNormals is given, the normals the faces take by it.
    std::vector<VrmlVec3> normals;
    std::vector<int> triangles;
    // One index into normals per triangle: flat faces on shared corners (normalIndex with
    // normalPerVertex FALSE).
    std::vector<int> faceNormals;
    std::vector<VrmlVec2> texPoints;
    std::vector<int> texTriangles;
    bool solid = true;
    // DEF names of the coordinate and texture coordinate nodes (none when empty).
    std::string coordName;
    std::string texCoordName;

    // A box from lo to hi: eight corners, two triangles per side wound counter-clockwise seen
    // from outside, no texture points or normals.
    static VrmlMeshDesc box(VrmlVec3 lo, VrmlVec3 hi);
    // A box of corners at +-half, each side mapping the whole texture.
    static VrmlMeshDesc texturedBox(float half);
    // The box from lo to hi with a flat normal per side (its eight corners shared, so the
    // faces stay joined at the edges).
    static VrmlMeshDesc flatBox(VrmlVec3 lo, VrmlVec3 hi);
    // Appends the triangle wound counter-clockwise seen from outside a solid about the origin.
    void addOutward(int a, int b, int c);

    // A ball about the origin: two poles and rings - 1 circles of segments points, fans at the
    // poles and quads between, wound counter-clockwise seen from outside, a normal per point
    // pointing out; no texture points.
    static VrmlMeshDesc ball(float radius, int segments, int rings);
};

struct VrmlViewpointDesc {
    VrmlVec3 position{0.0f, 0.0f, 10.0f};
    VrmlRotation orientation{0.0f, 0.0f, 1.0f, 0.0f};
    float fieldOfView = 0.785398f;
    std::string description;
};

struct VrmlDirectionalLightDesc {
    VrmlVec3 color{1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    VrmlVec3 direction{0.0f, 0.0f, -1.0f};
    bool on = true;
};

struct VrmlPointLightDesc {
    VrmlVec3 color{1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    VrmlVec3 location{0.0f, 0.0f, 0.0f};
    float radius = 100.0f;
    VrmlVec3 attenuation{1.0f, 0.0f, 0.0f};
    bool on = true;
};

// Writes VRML 97 text in the form the engine's scene reader takes: a DEF name right
// before its node's type word, numbers in plain decimal notation (never an exponent),
// the numbers of one value separated by blanks, elements of a list by commas, triangle
// faces closed by -1, "ROUTE a.b TO c.d". Structure is written with begin/end pairs;
// the common nodes have one call each taking a description record.
class VrmlWriter {
public:
    VrmlWriter();

    const std::string& text() const { return out; }
    // At most six decimals, trailing zeros dropped, no "-0".
    static std::string number(float value);

    // "[DEF name ]Type {" at the top or in a children list, and "field [DEF name ]Type {"
    // for a node-valued field; endNode closes either.
    void beginNode(const std::string& type, const std::string& defName = "");
    void beginNodeField(const std::string& field, const std::string& type, const std::string& defName = "");
    void endNode();
    // "children [" ... "]".
    void beginChildren();
    void endChildren();

    void field(const std::string& name, float value);
    void field(const std::string& name, int value);
    void field(const std::string& name, bool value);
    void field(const std::string& name, const VrmlVec2& value);
    void field(const std::string& name, const VrmlVec3& value);
    void field(const std::string& name, const VrmlRotation& value);
    void field(const std::string& name, const std::string& text);
    void field(const std::string& name, const char* text) { field(name, std::string(text)); }
    void field(const std::string& name, const std::vector<float>& values);
    void field(const std::string& name, const std::vector<VrmlVec2>& values);
    void field(const std::string& name, const std::vector<VrmlVec3>& values);
    void field(const std::string& name, const std::vector<VrmlRotation>& values);
    // Indices in faces of perFace, each face closed by -1.
    void faceIndices(const std::string& name, const std::vector<int>& indices, int perFace);
    // "field USE name".
    void use(const std::string& field, const std::string& name);
    void route(const std::string& from, const std::string& to);
    void comment(const std::string& text);

    // "material [DEF name ]Material { ... }", inside an Appearance.
    void material(const VrmlMaterialDesc& desc, const std::string& defName = "");
    // "texture ImageTexture { url "..." }", inside an Appearance.
    void imageTexture(const std::string& url);
    // "geometry [DEF name ]IndexedFaceSet { ... }", inside a Shape.
    void indexedFaceSet(const VrmlMeshDesc& mesh, const std::string& defName = "");
    // "Shape { appearance Appearance { material ... } geometry IndexedFaceSet { ... } }", the
    // material and the face set DEF-named when names are given.
    void shape(const VrmlMaterialDesc& paint, const VrmlMeshDesc& mesh, const std::string& paintName = "",
               const std::string& meshName = "");
    // "DEF name Transform { translation t children [ Shape ] }": one shape as above, its face
    // set named name + "-FACES".
    void placedShape(const std::string& name, const VrmlVec3& translation, const VrmlMaterialDesc& paint,
                     const VrmlMeshDesc& mesh);
    // "geometry Sphere { radius r }": the reader takes a sphere only right after "geometry".
    void sphere(float radius);
    void viewpoint(const VrmlViewpointDesc& desc, const std::string& defName);
    void directionalLight(const VrmlDirectionalLightDesc& desc, const std::string& defName);
    void pointLight(const VrmlPointLightDesc& desc, const std::string& defName);
    void timeSensor(const std::string& defName, float cycleInterval, bool loop);
    void positionInterpolator(const std::string& defName, const std::vector<float>& keys, const std::vector<VrmlVec3>& values);
    void orientationInterpolator(const std::string& defName, const std::vector<float>& keys, const std::vector<VrmlRotation>& values);

private:
    void line(const std::string& text);
    static std::string value(const VrmlVec2& v);
    static std::string value(const VrmlVec3& v);
    static std::string value(const VrmlRotation& v);
    template <typename T>
    void list(const std::string& name, const std::vector<T>& values, int perLine);

    std::string out;
    int depth = 0;
};
