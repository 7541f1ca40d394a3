// Fuzzes the VRML reader: any bytes as a scene file, first told apart from what is no VRML
// text (what they are, in a message of bounded length), then parsed into its section tree,
// which is then walked whole and searched by name the way USE references search it, built
// into a scene and linked (without a renderer), and the scene updated. Nothing may be read outside
// the text or the lists, no nesting may run the stack out, and no node may hold faces without a
// display.
#include "scene/MeshContainer.h"
#include "scene/vrml/VrmlArray.h"
#include "scene/vrml/VrmlImport.h"
#include "scene/vrml/VrmlSection.h"
#include "tests/fuzz/FuzzSetup.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Real scenes are megabytes, but the reader is linear in the text; small inputs find more.
constexpr std::size_t kMaxInput = 65536;

// Every entry of the tree, each shared section once; returns the number of values seen.
int walk(const VrmlSection* root)
{
    std::vector<const VrmlSection*> work{root};
    std::vector<const VrmlSection*> seen{root};
    int values = 0;
    for (std::size_t i = 0; i < work.size(); ++i) {
        for (int e = 0; e < work[i]->getCount(); ++e) {
            const VrmlVar& entry = work[i]->getEntry(e);
            ++values;
            if (const VrmlArray* array = entry.getArray()) {
                for (int k = 0; k < array->getCount(); ++k) {
                    Vector v;
                    float f = 0.0f;
                    array->getElement(k).getVector(v);
                    array->getElement(k).getFloat(f);
                    ++values;
                }
            }
            const VrmlSection* child = entry.getSection();
            if (child && std::find(seen.begin(), seen.end(), child) == seen.end()) {
                seen.push_back(child);
                work.push_back(child);
            }
        }
    }
    return values;
}

// Corner k of a triangle's normals or colours, in a mesh with count of them.
bool listedOrNone(const std::int32_t (&indices)[3], int k, bool none, int count)
{
    return count == 0 || none || (indices[k] >= 0 && indices[k] < count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxInput)
        return 0;
    fuzzBeginInput();
    // What the bytes would be named as, were they a scene file that is no VRML text.
    const String notVrml = VrmlImport::whyNotVrml(reinterpret_cast<const char*>(data), int(size));
    if (notVrml.getLength() > 200)
        std::abort();
    VrmlImport reader(nullptr);
    reader.parseText(reinterpret_cast<const char*>(data), int(size));
    const SmartPtr<VrmlSection>& root = reader.getRoot();
    if (!root)
        std::abort();
    if (walk(root.get()) < 0)
        std::abort();
    // The names the builder and the references look for.
    for (const char* name : {"", "}", "[", "geometry", "A", "ROUTE", "children"})
        reader.getSectionByName(name);

    SmartPtr<MeshContainer> scene(reader.createMeshContainer());
    scene->link();
    scene->startTimers(0.0);
    scene->update(0.75);
    for (int i = 0; i < scene->getOneMeshCount(); ++i) {
        SmartPtr<OneMesh> node = scene->getOneMesh(i);
        node->getWorldMatrix();
        const Mesh* mesh = node->getMesh().get();
        if (!mesh)
            continue;
        // Linking gives every mesh some node draws its display; one without would be drawn
        // through none.
        if (mesh->getTriangleCount() > 0 && !mesh->getMeshDisplay())
            std::abort();
        // Every index the builder stored names an element that is there; in a mesh with
        // normals (colours) a face has them all or none (a Shape's without, beside another's).
        for (const Triangle& t : mesh->triangles)
            for (int k = 0; k < 3; ++k)
                if (t.vertices[k] < 0 || t.vertices[k] >= mesh->getVertexCount() || t.material < 0 ||
                    t.material >= mesh->getMaterialCount() ||
                    !listedOrNone(t.normals, k, t.lacksNormals(), mesh->getNormalCount()) ||
                    !listedOrNone(t.colors, k, t.lacksColors(), mesh->getColorCount()))
                    std::abort();
    }
    return 0;
}
