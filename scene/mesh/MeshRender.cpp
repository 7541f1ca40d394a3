// The device side of a mesh: building the display from the welded batches, drawing it with
// each material's states, refilling dynamic buffers and re-pointing textures.

#include "scene/mesh/Mesh.h"

#include "core/Debug.h"
#include "render/Renderer.h"
#include "scene/mesh/MeshDisplay.h"
#include "scene/mesh/MeshWelder.h"

// Bridges a mesh and the renderer. createMeshDisplay makes a fresh MeshDisplay and, when a
// renderer is given, runs MeshWelder over the mesh, turning each welded batch into an
// InternMeshBuffer owned by that display. renderMeshDisplay draws each buffer between its
// material's apply and restore. updateMeshDisplay pushes chosen vertex components into the
// existing buffers, and replaceTexture swaps textures in the buffers' materials by name. The last
// two return at once without a display, while renderMeshDisplay treats a missing display as fatal.
void Mesh::createMeshDisplay(Renderer* newRenderer, bool dynamic)
{
    // Checked before the renderer is stored or the old display deleted.
    if (vertices.getSize() == 0)
        fatalError("Mesh::createMeshDisplay - no vertices");
    renderer = newRenderer;
    deleteDisplay();
    meshDisplay = new MeshDisplay(this);
    // Without a renderer the display exists but holds no buffers, and renderMeshDisplay returns
    // before drawing anything.
    if (!renderer)
        return;

    const RendererCaps& caps = renderer->getCaps();
    // The device's index and primitive limits decide where the welder cuts batches. The vertex
    // format is worked out once, so every buffer of the mesh shares it.
    MeshWelder welder(*this, caps.maxVertexIndex, caps.maxPrimitiveCount);
    const VertexBufferFormat format = InternMeshBuffer::vertexFormat(*this);
    welder.weld([&](const WeldedBatch& batch) {
        SmartPtr<InternMeshBuffer> buffer = new InternMeshBuffer();
        buffer->display = meshDisplay;
        buffer->build(renderer, *this, batch, format, dynamic);
        meshDisplay->buffers.add(buffer);
    });
    // Faces with a missing corner are left out (the mesh is reported once); so are faces whose
    // indices lie outside the arrays, which only damaged data has.
    if (welder.getReport().missingCorners > 0)
        fatalError(String("Mesh::createMeshDisplay - wrong triangled mesh:") + name);
    if (welder.getReport().outOfRange > 0)
        debugLine("Mesh::createMeshDisplay",
                  String("indices out of range, triangles skipped:(") + welder.getReport().outOfRange + ") " + name);
    // The rebuilt buffers hold the current positions, so face normals derived earlier are marked
    // out of date.
    faceNormalsStale = true;
}

void Mesh::renderMeshDisplay()
{
    if (!meshDisplay) {
        fatalError("Mesh::renderMeshDisplay - meshDisplay not created");
        return;
    }
    if (!renderer)
        return;
    for (SmartPtr<InternMeshBuffer>& buffer : meshDisplay->buffers) {
        if (!buffer || !buffer->vertexBuffer || !buffer->indexBuffer)
            continue;
        // The callback runs once per buffer, before the material's states are applied, and
        // receives that buffer's material, which may be null.
        InternMaterial* material = buffer->material.get();
        if (renderCallback)
            renderCallback(this, material, renderCallbackValue1, renderCallbackValue2);
        if (material)
            material->apply(renderer);
        renderer->drawIndexedTriangles(buffer->vertexBuffer, buffer->indexBuffer, 0, -1);
        if (material)
            material->restore(renderer);
    }
}

void Mesh::updateMeshDisplay(bool refillNormals, bool refillColors, bool refillTextureCoordinates,
                             bool refillPositions)
{
    if (!meshDisplay)
        return;
    // For example, refillPositions and refillColors give POSITIONS | COLORS, and each buffer
    // refills just those two components.
    const int components = (refillPositions ? InternMeshBuffer::POSITIONS : 0) |
                           (refillNormals ? InternMeshBuffer::NORMALS : 0) |
                           (refillColors ? InternMeshBuffer::COLORS : 0) |
                           (refillTextureCoordinates ? InternMeshBuffer::TEXTURE_COORDINATES : 0);
    if (components == 0)
        return;
    for (SmartPtr<InternMeshBuffer>& buffer : meshDisplay->buffers)
        if (buffer)
            buffer->refill(*this, components);
    // Only moved positions invalidate face normals; the other components leave them as they are.
    if (refillPositions)
        faceNormalsStale = true;
}

void Mesh::replaceTexture(const String& oldName, const String& newName)
{
    if (!meshDisplay)
        return;
    // The match ignores case: the wanted name and each stored texture name are both lower-cased.
    const String wanted = oldName.toLower();
    for (SmartPtr<InternMeshBuffer>& buffer : meshDisplay->buffers) {
        if (!buffer || !buffer->material)
            continue;
        InternMaterial& target = *buffer->material;
        // The material index is range-checked against the mesh's current list before it is used to
        // index it.
        const int m = target.materialIndex;
        if (m < 0 || m >= materials.getSize())
            continue;
        const Array<String>& names = materials[m].textureNames;
        // Slot i of the buffer's material pairs with name i of the mesh material. Only slots
        // present in both are compared, and every matching slot is replaced, not just the first.
        for (int i = 0; i < names.getSize() && i < target.textures.getSize(); ++i)
            if (names[i].toLower() == wanted)
                target.textures[i] = new InternTexture(newName);
    }
}
