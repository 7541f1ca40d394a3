/*
 * Holds the mesh arrays and the append-style build interface: addX moves its mark when asked and
 * grows the array, the header's getX reads relative to that mark, and setXCount restarts an array
 * from default elements. Texture layers are made in pairs, and the destructor empties the data,
 * deletes the display, then zeroes every mark.
 */
#include "scene/mesh/Mesh.h"

#include "scene/mesh/MeshDisplay.h"

Mesh::Mesh() = default;

Mesh::~Mesh()
{
    clearData();
    deleteDisplay();
    resetBases();
}

void Mesh::deleteDisplay()
{
    delete meshDisplay;
    meshDisplay = nullptr;
}

void Mesh::clearData()
{
    triangles.clear();
    textureTriangleSets.clear();
    textureVertexSets.clear();
    materials.clear();
    vertices.clear();
    normals.clear();
    colors.clear();
    blendWeights.clear();
}

namespace {
// The shared step of the four addX calls.
template <class T>
void addElements(Array<T>& array, int& base, int n, bool mark)
{
    // With mark the base becomes the old end, so getX(0) is the first new element. Example: 10
    // vertices, addVertices(4, true) sets base 10 and size 14, and getVertex(2) is vertices[12];
    // without mark the base stays where it was.
    if (mark)
        base = array.getSize();
    if (n > 0)
        array.setSize(array.getSize() + n);
}

// Emptied to default elements and regrown without giving the storage back: meshes rebuilt
// every frame keep their allocation.
template <class T>
void remake(Array<T>& array, int n)
{
    array.setSize(0);
    array.setSize(n);
}
} // namespace

void Mesh::addVertices(int n, bool mark) { addElements(vertices, vertexBase, n, mark); }
void Mesh::addNormals(int n, bool mark) { addElements(normals, normalBase, n, mark); }
void Mesh::addColors(int n, bool mark) { addElements(colors, colorBase, n, mark); }
void Mesh::addTriangles(int n, bool mark) { addElements(triangles, triangleBase, n, mark); }

void Mesh::setVertexCount(int n) { remake(vertices, n); }
void Mesh::setNormalCount(int n) { remake(normals, n); }
void Mesh::setColorCount(int n) { remake(colors, n); }
void Mesh::setTriangleCount(int n) { remake(triangles, n); }

void Mesh::resetBases()
{
    vertexBase = colorBase = normalBase = triangleBase = 0;
    for (SmartPtr<TextureTriangleSet>& set : textureTriangleSets)
        if (set)
            set->base = 0;
    for (SmartPtr<TextureVertexSet>& set : textureVertexSets)
        if (set)
            set->base = 0;
}

void Mesh::setMaterialCount(int n) { remake(materials, n); }

int Mesh::addMaterials(int n)
{
    if (n > 0)
        materials.setSize(materials.getSize() + n);
    // Example: 3 materials, addMaterials(2) makes 5 and returns 3; an n of 0 or less adds nothing
    // and returns the count.
    return materials.getSize() - (n > 0 ? n : 0);
}

void Mesh::setTextureSetCount(int n)
{
    if (textureTriangleSets.getSize() == n && textureVertexSets.getSize() == n)
        return;
    // Any other count discards every existing layer, even when only growing, so their texture
    // triangles and vertices are lost.
    textureTriangleSets.clear();
    textureVertexSets.clear();
    if (n <= 0)
        return;
    textureTriangleSets.setSize(n);
    textureVertexSets.setSize(n);
    for (int i = 0; i < n; ++i) {
        textureTriangleSets[i] = new TextureTriangleSet();
        textureVertexSets[i] = new TextureVertexSet();
    }
}

void Mesh::setRenderCallback(RenderCallback callback, std::intptr_t value1, std::intptr_t value2)
{
    renderCallback = callback;
    renderCallbackValue1 = value1;
    renderCallbackValue2 = value2;
}
