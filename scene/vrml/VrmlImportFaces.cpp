// The face set builder: a Shape's IndexedFaceSet appended to its Transform's mesh. Faces
// end at each -1 of coordIndex; a face of n corners becomes the fan of n - 2 triangles,
// each with its corners stored in reverse order. A face with fewer than three corners, or
// with an index outside what it indexes, is left out whole, so the mesh never holds an
// index beyond its arrays. Once a Transform's Shapes are all in (finishShapes), the faces of
// a face set without normals or colours beside one with them get none of those lists.

#include "scene/vrml/VrmlImport.h"

#include "core/Debug.h"
#include "scene/mesh/Mesh.h"
#include "scene/nodes/OneMesh.h"
#include "scene/vrml/VrmlArray.h"
#include "scene/vrml/VrmlConversion.h"

#include <cstdint>
#include <vector>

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
// of another kind as 0, 0, 0); true when the list holds any.
template <class T, class Convert>
bool appendList(const VrmlArray* list, Mesh& mesh, void (Mesh::*add)(int, bool), T& (Mesh::*get)(int), Convert convert)
{
    if (!list)
        return false;
    (mesh.*add)(list->getCount(), true);
    for (int i = 0; i < list->getCount(); ++i) {
        Vector v(0.0f, 0.0f, 0.0f);
        list->getElement(i).getVector(v);
        (mesh.*get)(i) = convert(v);
    }
    return list->getCount() > 0;
}

// Normals or colours of one face set: their index list, whether they go per corner or per
// face, how many the indices may name, and whether the face set gives entries of its own.
struct CornerList {
    const VrmlArray* index = nullptr;
    bool perCorner = true;
    int limit = 0;
    bool own = false;
};

// What the faces of one face set index, and how many of each the indices may name.
struct FaceSet {
    const VrmlArray* coordIndex = nullptr;
    const VrmlArray* texCoordIndex = nullptr;
    CornerList normals;
    CornerList colors;
    bool normalPerVertexGiven = false;
    bool hasTexturePoints = false;
    int vertexLimit = 0;
    int textureLimit = 0;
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

// One face of coordIndex: where its corners start in the index lists, how many there are,
// and its number among the faces (per-face normal and colour lists are indexed by it).
struct Polygon {
    int first = 0;
    int corners = 0;
    int number = 0;
};

// The faces of coordIndex, each ended by a -1; the last one may go without. The lists of
// texture, normal and colour indices run parallel to it, entry for entry.
std::vector<Polygon> polygonsOf(const VrmlArray* coordIndex)
{
    std::vector<Polygon> out;
    Polygon current;
    const int count = coordIndex->getCount();
    for (int i = 0; i < count; ++i) {
        std::int32_t value = 0;
        if (coordIndex->getElement(i).getInt(value) && value == -1) {
            out.push_back(current);
            current = Polygon{i + 1, 0, current.number + 1};
        } else {
            ++current.corners;
        }
    }
    if (current.corners > 0)
        out.push_back(current);
    return out;
}

// A polygon of n corners is the fan of n - 2 triangles (0, k, k + 1), each stored reversed.
int fanTriangles(const Polygon& p) { return p.corners >= 3 ? p.corners - 2 : 0; }

// The entries of fan triangle k of a polygon, in stored (reversed) order.
void fanEntries(const Polygon& p, int k, int entries[3])
{
    entries[0] = p.first + k + 2;
    entries[1] = p.first + k + 1;
    entries[2] = p.first;
}

// The three entries of a triangle from a list indexed per corner, or the face's one entry
// repeated when indexed per face.
bool cornersAt(const VrmlArray* list, const int entries[3], int face, bool perCorner, int limit, int out[3])
{
    for (int k = 0; k < 3; ++k) {
        if (!indexAt(list, perCorner ? entries[k] : face, limit, out[k]))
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

// The normal or colour entries of a triangle. Without an index list (an empty one is none),
// entries per corner follow the positions and entries per face go to the faces in order; a
// face reaching past the face set's own entries is left out. A face set without entries of
// its own gives the positions' indices, which the display passes over in a mesh without any.
bool listCorners(const CornerList& list, const int entries[3], int face, const int vertices[3], int out[3])
{
    if (list.index)
        return cornersAt(list.index, entries, face, list.perCorner, list.limit, out);
    for (int c = 0; c < 3; ++c) {
        out[c] = list.perCorner || !list.own ? vertices[c] : face;
        if (list.own && out[c] >= list.limit)
            return false;
    }
    return true;
}

// The corners of fan triangle k of a polygon, or false when an index is missing or out of
// range. Texture coordinates follow the positions when the face set has texture points but
// no texCoordIndex, and lie on the one texture vertex of a face set without texture points.
bool triangleCorners(const FaceSet& set, const Polygon& p, int k, Corners& out)
{
    int entries[3];
    fanEntries(p, k, entries);
    if (!cornersAt(set.coordIndex, entries, p.number, true, set.vertexLimit, out.vertices))
        return false;
    if (set.texCoordIndex) {
        if (!cornersAt(set.texCoordIndex, entries, p.number, true, set.textureLimit, out.texture))
            return false;
    } else if (set.hasTexturePoints) {
        for (int c = 0; c < 3; ++c) {
            if (out.vertices[c] >= set.textureLimit)
                return false;
            out.texture[c] = out.vertices[c];
        }
    }
    return listCorners(set.normals, entries, p.number, out.vertices, out.normals) &&
           listCorners(set.colors, entries, p.number, out.vertices, out.colors);
}

// Whether a normalIndex written without normalPerVertex goes per face: one entry per face, or
// one per face and a closing -1 (as older exporters wrote it). A list per corner holds more
// entries than that.
bool indexedPerFace(const VrmlArray* index, int faces)
{
    const int count = index->getCount();
    std::int32_t last = 0;
    return count == faces || (count == faces + 1 && index->getElement(count - 1).getInt(last) && last == -1);
}

// A face is taken whole or not at all.
bool polygonUsable(const FaceSet& set, const Polygon& p)
{
    Corners corners;
    for (int k = 0; k < fanTriangles(p); ++k)
        if (!triangleCorners(set, p, k, corners))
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
    // The mesh's name is the one a geometry USE finds: a face set without faces leaves it to
    // one with them.
    if (mesh->getTriangleCount() == 0)
        mesh->setName(entry.name);
    // A Shape without Appearance draws with a plain material of its own, as it would alone
    // (another Shape's material, or its solid flag written there, would change that Shape).
    if (materialIndex < 0 || materialIndex >= mesh->getMaterialCount())
        materialIndex = mesh->addMaterials(1);

    FaceSet set;
    const VrmlArray* texturePoints = nullptr;
    bool ownPoints = false;
    for (const VrmlVar& e : section->entries) {
        bool flag = false;
        if (e.typeName == "Coordinate") {
            node->setCoordName(e.name);
            ownPoints = appendList(firstArray(e), *mesh, &Mesh::addVertices, &Mesh::getVertex,
                                   [](const Vector& p) { return vrmlConversion::point(p); });
        } else if (e.typeName == "TextureCoordinate") {
            // An empty list gives no texture points, as a node without one does.
            const VrmlArray* points = firstArray(e);
            if (points && points->getCount() > 0)
                texturePoints = points;
        } else if (e.typeName == "Normal") {
            set.normals.own = appendList(firstArray(e), *mesh, &Mesh::addNormals, &Mesh::getNormal,
                                         [](const Vector& n) { return vrmlConversion::direction(n); });
        } else if (e.typeName == "Color") {
            set.colors.own = appendList(firstArray(e), *mesh, &Mesh::addColors, &Mesh::getColor,
                                        [](const Vector& c) { return Color(c.x, c.y, c.z, 1.0f); });
        } else if (e.name == "coordIndex" && e.getArray()) {
            set.coordIndex = e.getArray();
        } else if (e.name == "texCoordIndex" && e.getArray()) {
            set.texCoordIndex = e.getArray();
        } else if (e.name == "colorIndex" && e.getArray()) {
            set.colors.index = e.getArray();
        } else if (e.name == "normalIndex" && e.getArray()) {
            set.normals.index = e.getArray();
        } else if (e.name == "colorPerVertex") {
            e.getBool(set.colors.perCorner);
        } else if (e.name == "normalPerVertex" && e.getBool(set.normals.perCorner)) {
            set.normalPerVertexGiven = true;
        } else if ((e.name == "ccw" || e.name == "solid") && e.getBool(flag)) {
            mesh->getMaterial(materialIndex).twoSided = !flag;
        }
    }
    if (!set.coordIndex || set.coordIndex->getCount() == 0)
        return;
    // An empty index list stands for none: the faces index as they would without it.
    for (const VrmlArray** list : {&set.texCoordIndex, &set.normals.index, &set.colors.index})
        if (*list && (*list)->getCount() == 0)
            *list = nullptr;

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

    // texCoordIndex indexes texCoord's points alone: without any, the faces lie on the one
    // texture vertex, as a face set without texCoordIndex has them. A list that names points
    // is said once, unless a refused texCoord USE left it without them: that line said why.
    if (!texturePoints && set.texCoordIndex) {
        if (!refusedUses.count({section, USE_TEX_COORD}))
            warnAboutScene("VrmlImport::buildIndexedFaceSet",
                           String("texCoordIndex of a face set without texCoord points ignored:") + entry.name,
                           entry.line);
        set.texCoordIndex = nullptr;
    }
    set.hasTexturePoints = texturePoints != nullptr;
    // Only a face set's own lists: without one, the mesh's last mark is another Shape's, whose
    // entries this face set does not have alone.
    set.vertexLimit = ownPoints ? mesh->getVertexCount() - mesh->getVertexBase() : 0;
    set.textureLimit = texturePoints ? texturePoints->getCount() : 1;
    set.normals.limit = set.normals.own ? mesh->getNormalCount() - mesh->getNormalBase() : 0;
    set.colors.limit = set.colors.own ? mesh->getColorCount() - mesh->getColorBase() : 0;

    const std::vector<Polygon> polygons = polygonsOf(set.coordIndex);
    // Normals go per corner unless the file says otherwise. A file without normalPerVertex
    // whose normalIndex is one per face is read per face, as this reader always read it.
    if (!set.normalPerVertexGiven && set.normals.index && indexedPerFace(set.normals.index, int(polygons.size())))
        set.normals.perCorner = false;
    int usable = 0, outside = 0, small = 0;
    for (const Polygon& p : polygons) {
        if (fanTriangles(p) == 0)
            ++small;
        else if (!polygonUsable(set, p))
            ++outside;
        else
            usable += fanTriangles(p);
    }
    if (small > 0)
        warnAboutScene("VrmlImport::buildIndexedFaceSet",
                       String("faces with fewer than three corners left out:(") + small + ") " + entry.name, entry.line);
    // Without the points a refused coord USE would have given, no face is left: that USE's
    // line said why.
    const bool pointsRefused = set.vertexLimit == 0 && refusedUses.count({section, USE_COORD});
    if (outside > 0 && !pointsRefused)
        warnAboutScene("VrmlImport::buildIndexedFaceSet",
                       String("faces with indices outside their lists left out:(") + outside + ") " + entry.name,
                       entry.line);

    if (usable > 0)
        mesh->setName(entry.name);
    mesh->addTriangles(usable, true);
    textureTriangles->addTriangles(usable, true);
    int t = 0;
    Corners corners;
    for (const Polygon& p : polygons) {
        if (fanTriangles(p) == 0 || !polygonUsable(set, p))
            continue;
        for (int k = 0; k < fanTriangles(p); ++k) {
            triangleCorners(set, p, k, corners);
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
    faceSetLists[node].push_back({mesh->getTriangleBase(), usable, set.normals.own, set.colors.own});
}

void VrmlImport::finishShapes(OneMesh* node)
{
    const auto found = faceSetLists.find(node);
    if (found == faceSetLists.end())
        return;
    // A sphere after the face sets took the mesh.
    if (Mesh* mesh = node->getMesh().get()) {
        const bool normals = mesh->getNormalCount() > 0;
        const bool colors = mesh->getColorCount() > 0;
        for (const FaceSetLists& lists : found->second) {
            for (int t = lists.firstTriangle; t < lists.firstTriangle + lists.triangles; ++t) {
                Triangle& triangle = mesh->triangles[t];
                if (normals && !lists.normals)
                    triangle.setNormals(Triangle::NO_ENTRY, Triangle::NO_ENTRY, Triangle::NO_ENTRY);
                if (colors && !lists.colors)
                    triangle.setColors(Triangle::NO_ENTRY, Triangle::NO_ENTRY, Triangle::NO_ENTRY);
            }
        }
    }
    faceSetLists.erase(found);
}
