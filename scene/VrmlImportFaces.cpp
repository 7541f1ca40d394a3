// The face set builder: a Shape's IndexedFaceSet appended to its Transform's mesh. Every
// face takes four index entries, three corners and a separator, stored in reverse order.
// A face whose indices lie outside what they index is left out, so the mesh never holds an
// index beyond its arrays.

#include "scene/VrmlImport.h"

#include "core/Debug.h"
#include "scene/Mesh.h"
#include "scene/OneMesh.h"
#include "scene/VrmlArray.h"
#include "scene/VrmlConversion.h"

#include <cstdint>

namespace {

// The first entry of a node's section as a list (a Coordinate's points, a Normal's
// vectors ...); null when the node holds none.
const VrmlArray* firstArray(const VrmlVar& node)
{
    const VrmlSection* section = node.getSection();
    if (!section || section->getCount() == 0)
        return nullptr;
    return section->getEntry(0).getArray();
}

// A node's list of Vectors appended to the mesh behind a new mark, each converted (an element
// of another kind as 0, 0, 0).
template <class T, class Convert>
void appendList(const VrmlArray* list, Mesh& mesh, void (Mesh::*add)(int, bool), T& (Mesh::*get)(int), Convert convert)
{
    if (!list)
        return;
    (mesh.*add)(list->getCount(), true);
    for (int i = 0; i < list->getCount(); ++i) {
        Vector v(0.0f, 0.0f, 0.0f);
        list->getElement(i).getVector(v);
        (mesh.*get)(i) = convert(v);
    }
}

// What the faces of one face set index, and how many of each the indices may name.
struct FaceSet {
    const VrmlArray* coordIndex = nullptr;
    const VrmlArray* texCoordIndex = nullptr;
    const VrmlArray* normalIndex = nullptr;
    const VrmlArray* colorIndex = nullptr;
    bool colorPerVertex = true;
    bool normalPerVertex = false;
    bool hasTexturePoints = false;
    int vertexLimit = 0;
    int textureLimit = 0;
    int normalLimit = 0;
    int colorLimit = 0;
};

// Entry i of an index list, when it is there and names one of limit things.
bool indexAt(const VrmlArray* list, int i, int limit, int& out)
{
    std::int32_t value = -1;
    if (!list || i < 0 || i >= list->getCount() || !list->getElement(i).getInt(value))
        return false;
    if (value < 0 || value >= limit)
        return false;
    out = value;
    return true;
}

// The three entries of face i of a list indexed per corner (reversed), or its one entry
// repeated when indexed per face.
bool cornersAt(const VrmlArray* list, int face, bool perCorner, int limit, int out[3])
{
    for (int k = 0; k < 3; ++k) {
        const int entry = perCorner ? 4 * face + 2 - k : face;
        if (!indexAt(list, entry, limit, out[k]))
            return false;
    }
    return true;
}

struct Corners {
    int vertices[3];
    int texture[3] = {0, 0, 0};
    int normals[3];
    int colors[3];
};

// The corners of face i, or false when an index is missing or out of range. Without an index
// list of their own, normals and colours follow the positions; texture coordinates follow
// them too when the face set has texture points but no texCoordIndex, and the one texture
// vertex of a face set without texture points otherwise.
bool faceCorners(const FaceSet& set, int face, Corners& out)
{
    if (!cornersAt(set.coordIndex, face, true, set.vertexLimit, out.vertices))
        return false;
    for (int k = 0; k < 3; ++k)
        out.normals[k] = out.colors[k] = out.vertices[k];
    if (set.texCoordIndex) {
        if (!cornersAt(set.texCoordIndex, face, true, set.textureLimit, out.texture))
            return false;
    } else if (set.hasTexturePoints) {
        for (int k = 0; k < 3; ++k) {
            if (out.vertices[k] >= set.textureLimit)
                return false;
            out.texture[k] = out.vertices[k];
        }
    }
    if (set.normalIndex && !cornersAt(set.normalIndex, face, set.normalPerVertex, set.normalLimit, out.normals))
        return false;
    if (set.colorIndex && !cornersAt(set.colorIndex, face, set.colorPerVertex, set.colorLimit, out.colors))
        return false;
    return true;
}

} // namespace

void VrmlImport::buildIndexedFaceSet(OneMesh* node, const VrmlVar& entry, int materialIndex)
{
    // A sphere before it took the node's mesh: nothing to add to.
    Mesh* mesh = node->getMesh().get();
    const VrmlSection* section = entry.getSection();
    if (!mesh || !section)
        return;
    mesh->setName(entry.name);
    // A Shape without Appearance in a Transform that has no material yet draws with a plain one.
    if (mesh->getMaterialCount() == 0)
        mesh->addMaterials(1);
    if (materialIndex < 0 || materialIndex >= mesh->getMaterialCount())
        materialIndex = 0;

    FaceSet set;
    const VrmlArray* texturePoints = nullptr;
    for (const VrmlVar& e : section->entries) {
        bool flag = false;
        if (e.typeName == "Coordinate") {
            node->setCoordName(e.name);
            appendList(firstArray(e), *mesh, &Mesh::addVertices, &Mesh::getVertex,
                       [](const Vector& p) { return vrmlConversion::point(p); });
        } else if (e.typeName == "TextureCoordinate") {
            if (const VrmlArray* points = firstArray(e))
                texturePoints = points;
        } else if (e.typeName == "Normal") {
            appendList(firstArray(e), *mesh, &Mesh::addNormals, &Mesh::getNormal,
                       [](const Vector& n) { return vrmlConversion::direction(n); });
        } else if (e.typeName == "Color") {
            appendList(firstArray(e), *mesh, &Mesh::addColors, &Mesh::getColor,
                       [](const Vector& c) { return Color(c.x, c.y, c.z, 1.0f); });
        } else if (e.name == "coordIndex" && e.getArray()) {
            set.coordIndex = e.getArray();
        } else if (e.name == "texCoordIndex" && e.getArray()) {
            set.texCoordIndex = e.getArray();
        } else if (e.name == "colorIndex" && e.getArray()) {
            set.colorIndex = e.getArray();
        } else if (e.name == "normalIndex" && e.getArray()) {
            set.normalIndex = e.getArray();
        } else if (e.name == "colorPerVertex") {
            e.getBool(set.colorPerVertex);
        } else if (e.name == "normalPerVertex") {
            e.getBool(set.normalPerVertex);
        } else if ((e.name == "ccw" || e.name == "solid") && e.getBool(flag)) {
            mesh->getMaterial(materialIndex).twoSided = !flag;
        }
    }
    if (!set.coordIndex || set.coordIndex->getCount() == 0)
        return;

    // Texture layer 0: the face set's texture points, or one vertex for all its corners.
    mesh->setTextureSetCount(1);
    TextureVertexSet* textureVertices = mesh->getTextureVertexSet(0);
    TextureTriangleSet* textureTriangles = mesh->getTextureTriangleSet(0);
    if (texturePoints) {
        textureVertices->addVertices(texturePoints->getCount(), true, 2);
        for (int i = 0; i < texturePoints->getCount(); ++i) {
            Vector uv(0.0f, 0.0f, 0.0f);
            texturePoints->getElement(i).getVector(uv);
            const Vector converted = vrmlConversion::textureCoordinate(uv);
            textureVertices->getVertex(i).set(converted.x, converted.y, 0.0f, 0.0f);
        }
    } else {
        textureVertices->addVertices(1, true, 2);
        textureVertices->getVertex(0).set(0.0f, 0.0f, 0.0f, 0.0f);
    }

    set.hasTexturePoints = texturePoints != nullptr;
    set.vertexLimit = mesh->getVertexCount() - mesh->getVertexBase();
    set.textureLimit = texturePoints ? texturePoints->getCount() : 1;
    set.normalLimit = mesh->getNormalCount() - mesh->getNormalBase();
    set.colorLimit = mesh->getColorCount() - mesh->getColorBase();

    const int faces = set.coordIndex->getCount() / 4;
    int usable = 0;
    Corners corners;
    for (int i = 0; i < faces; ++i)
        usable += faceCorners(set, i, corners) ? 1 : 0;
    if (usable < faces)
        debugLine("VrmlImport::buildIndexedFaceSet",
                  String("faces with indices outside their lists left out:(") + (faces - usable) + ") " + entry.name);

    mesh->addTriangles(usable, true);
    textureTriangles->addTriangles(usable, true);
    int t = 0;
    for (int i = 0; i < faces; ++i) {
        if (!faceCorners(set, i, corners))
            continue;
        mesh->getTriangle(t)
            .setVertices(corners.vertices[0], corners.vertices[1], corners.vertices[2])
            .setNormals(corners.normals[0], corners.normals[1], corners.normals[2])
            .setColors(corners.colors[0], corners.colors[1], corners.colors[2])
            .setMaterial(materialIndex)
            .addBaseOffsets(*mesh);
        textureTriangles->getTriangle(t)
            .set(corners.texture[0], corners.texture[1], corners.texture[2])
            .addBaseOffset(*mesh, 0);
        ++t;
    }
}
