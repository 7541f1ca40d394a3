#pragma once

// Mesh: the engine's indexed triangle mesh and its build interface. Sections of the class
// live in separate files by theme:
//   Mesh.cpp          data model and the add/get/set build interface
//   MeshGeometry.cpp  face and vertex normals, bounding box, winged edges
//   MeshRecord.cpp    the stored record (serialize / import)
//   MeshRender.cpp    the device form: create, draw, refill, replace textures
//   MeshSkin.cpp      bone weights, skinning on the processor, vertex morph keys

#include "core/Array.h"
#include "core/Color.h"
#include "core/Matrix.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "scene/mesh/BoneWeight.h"
#include "scene/mesh/BoundingBox.h"
#include "scene/mesh/Material.h"
#include "scene/mesh/TextureTriangleSet.h"
#include "scene/mesh/TextureVertexSet.h"
#include "scene/mesh/Triangle.h"

#include <cstdint>

class InternMaterial;
class MeshDisplay;
class OneCoordInterPolator;
class OneMesh;
class Renderer;

// Positions, normals and colours are indexed separately by the triangles; texture layers
// pair a texture-triangle set (triangle t for mesh triangle t) with a texture-vertex set.
// Effects rebuild meshes every frame through the append interface: addX(n, true) moves the
// mark to the current end and grows by n, getX(i) addresses mark + i, and
// Triangle::addBaseOffsets turns local indices into absolute ones.
class Mesh : public Object {
public:
    // Called before each display buffer is drawn; the result is not used. The values are
    // pointer-sized so that an object can ride along.
    using RenderCallback = bool (*)(Mesh* mesh, InternMaterial* material, std::intptr_t value1,
                                    std::intptr_t value2);
    // Texture layers the display shows.
    enum { MAX_TEXTURE_LAYERS = 8 };

    Mesh();
    ~Mesh() override;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // --- Build interface ---
    void addVertices(int n, bool mark);
    void addNormals(int n, bool mark);
    void addColors(int n, bool mark);
    void addTriangles(int n, bool mark);
    Vector& getVertex(int i) { return vertices[vertexBase + i]; }
    Vector& getNormal(int i) { return normals[normalBase + i]; }
    Color& getColor(int i) { return colors[colorBase + i]; }
    Triangle& getTriangle(int i) { return triangles[triangleBase + i]; }
    // Empty the array, then make n default elements.
    void setVertexCount(int n);
    void setNormalCount(int n);
    void setColorCount(int n);
    void setTriangleCount(int n);
    // The four marks and every texture set's mark back to 0.
    void resetBases();

    void setMaterialCount(int n);
    // Grows by n; returns the index of the first new material (the count when n is 0).
    int addMaterials(int n);
    Material& getMaterial(int i) { return materials[i]; }
    int getMaterialCount() const { return materials.getSize(); }

    // Keeps the sets when both arrays already hold n; otherwise n new empty pairs.
    void setTextureSetCount(int n);
    TextureVertexSet* getTextureVertexSet(int i) const { return textureVertexSets[i].get(); }
    TextureTriangleSet* getTextureTriangleSet(int i) const { return textureTriangleSets[i].get(); }
    int getTextureSetCount() const { return textureTriangleSets.getSize(); }

    void setName(const String& newName) { name = newName; }
    const String& getName() const { return name; }
    void setRenderCallback(RenderCallback callback, std::intptr_t value1, std::intptr_t value2);
    RenderCallback getRenderCallback() const { return renderCallback; }

    int getVertexBase() const { return vertexBase; }
    int getNormalBase() const { return normalBase; }
    int getColorBase() const { return colorBase; }
    int getTriangleBase() const { return triangleBase; }
    int getVertexCount() const { return vertices.getSize(); }
    int getNormalCount() const { return normals.getSize(); }
    int getColorCount() const { return colors.getSize(); }
    int getTriangleCount() const { return triangles.getSize(); }

    // --- Geometry ---
    // Unit face normals from the corner positions; only while positions are marked changed.
    void generateFaceNormals();
    // Adds each face normal to the normals its corners name, then divides by the use count.
    void generateNormals();
    // Centre, radius and extent of the used vertices under m.
    void generateBoundingBox(const Matrix& m);
    // Triangle adjacency across every edge; only while marked stale.
    void generateWingedEdgeArray();
    void generateShadowInformation();

    // A neighbours entry: the triangle across the edge in bits 0..26, that triangle's own
    // edge number (0: corners 0-1, 1: 1-2, 2: 2-0) in bits 27..28.
    static std::int32_t packNeighbour(int triangle, int edge)
    {
        return std::int32_t((std::uint32_t(edge & 3) << 27) | (std::uint32_t(triangle) & 0x7FFFFFFu));
    }
    static int neighbourTriangle(std::int32_t packed) { return int(std::uint32_t(packed) & 0x7FFFFFFu); }
    static int neighbourEdge(std::int32_t packed) { return int((std::uint32_t(packed) >> 27) & 3u); }

    bool areFaceNormalsStale() const { return faceNormalsStale; }
    void setFaceNormalsStale() { faceNormalsStale = true; }
    bool areWingedEdgesStale() const { return wingedEdgesStale; }
    void setWingedEdgesStale() { wingedEdgesStale = true; }
    const BoundingBox& getBoundingBox() const { return boundingBox; }
    // Meshes built by hand (shadow volumes) keep their own extent.
    void setBoundingBox(const BoundingBox& box) { boundingBox = box; }

    // --- Device form ---
    // Welds the corners of each material into device vertices and cuts batches below the
    // device limits; dynamic keeps the index maps for updateMeshDisplay.
    void createMeshDisplay(Renderer* renderer, bool dynamic);
    void renderMeshDisplay();
    // Refills the chosen components of every buffer from the arrays (dynamic displays).
    void updateMeshDisplay(bool normals, bool colors, bool textureCoordinates, bool positions);
    // Reloads every display texture whose material names oldName (any case) from newName.
    void replaceTexture(const String& oldName, const String& newName);
    MeshDisplay* getMeshDisplay() const { return meshDisplay; }
    Renderer* getRenderer() const { return renderer; }

    // --- Skinning and morphing (the scene links the bones and calls these) ---
    // Once, while needsBoneWeights: the bind pose (skin matrix, bone bind matrices, bind
    // positions) and for every vertex the two bones nearest to it, by their meshes.
    void buildBoneWeights();
    // Moves the positions with the bones and refills the display's positions; nothing
    // without a display. A mesh named "...static..." moves rigidly by the blended bones.
    void updateSkin();
    // Each bone's share of all weights; makes the skin static.
    void buildBoneAccu();
    void applyStaticSkin();
    // Positions from the morph's current keys, for the vertices both have (a count that
    // differs is reported once); then the display's positions are refilled.
    void applyCoordinateKeys(OneCoordInterPolator* interpolator);

    // --- Record ---
    void serialize(wFile* file) override;
    // A damaged record (truncated, or a count beyond the data) leaves the mesh empty.
    void import(wFile* file) override;

    // --- Data (the builders and the scene code fill these directly) ---
    bool needsBoneWeights = true;
    Array<OneMesh*> bones;
    Array<Matrix> boneBindMatrices;
    Matrix skinMatrix;
    OneMesh* ownerNode = nullptr;
    Array<BoneWeight> boneWeights;
    Array<Vector> bindVertices;
    std::int32_t userValue = 0;
    Array<Triangle> triangles;
    Array<SmartPtr<TextureTriangleSet>> textureTriangleSets;
    Array<SmartPtr<TextureVertexSet>> textureVertexSets;
    Array<Material> materials;
    Array<Vector> vertices;
    Array<Vector> normals;
    Array<Color> colors;
    // Per-vertex weights for hardware vertex blending.
    Array<BoneWeight> blendWeights;
    // Skinning state (the bones are linked by the scene).
    bool isStaticSkin = false;
    bool skinPrepared = false;
    Array<float> boneAccu;

private:
    void deleteDisplay();
    void clearData();
    bool importRecord(wFile* file);

    int vertexBase = 0;
    int colorBase = 0;
    int normalBase = 0;
    int triangleBase = 0;
    MeshDisplay* meshDisplay = nullptr;
    Renderer* renderer = nullptr;
    BoundingBox boundingBox;
    String name;
    bool wingedEdgesStale = true;
    bool faceNormalsStale = true;
    bool morphCountReported = false;
    RenderCallback renderCallback = nullptr;
    std::intptr_t renderCallbackValue1 = 0;
    std::intptr_t renderCallbackValue2 = 0;
};
