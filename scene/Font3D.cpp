/*
 * Maps a character to a glyph node name and searches the loaded scene's mesh nodes for that name
 * on every call. It draws the found mesh under world matrix 0 combined with the node's own world
 * matrix, with the node's translation removed.
 */
#include "scene/Font3D.h"

#include "core/Matrix.h"
#include "render/Renderer.h"
#include "scene/mesh/Mesh.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneMesh.h"
#include "scene/RM_Object.h"
#include "scene/passes/WorldMatrix.h"

namespace {

struct NamedGlyph {
    char c;
    const char* name;
};

const NamedGlyph kSigns[] = {{'(', "_AUF"},   {')', "_ZU"},
                             {',', "_COMMA"}, {'.', "_POINT"},
                             {'?', "_FRAGEZEICHEN"}, {'!', "_AUSRUFEZEICHEN"},
                             {'+', "_PLUS"},  {'-', "_MINUS"}};

} // namespace

Font3D::Font3D(Renderer* owner) : renderer(owner) {}

Font3D::~Font3D() = default;

String Font3D::glyphName(char c)
{
    if (c >= 'A' && c <= 'Z')
        return String(c);
    if (c >= '0' && c <= '9')
        return String("_") + c;
    for (const NamedGlyph& sign : kSigns)
        if (sign.c == c)
            return String(sign.name);
    // Any other character, lower case included, gets an empty name, which glyph treats as having
    // no glyph.
    return String("");
}

void Font3D::load(const String& name)
{
    font = RM_Object::global().getObject(name);
    if (font)
        font->link();
}

SmartPtr<OneMesh> Font3D::glyph(char c) const
{
    const String name = glyphName(c);
    if (!font || name.isEmpty())
        return SmartPtr<OneMesh>();
    for (int i = 0; i < font->getOneMeshCount(); ++i) {
        SmartPtr<OneMesh> node = font->getOneMesh(i);
        if (node && node->getName() == name)
            return node;
    }
    return SmartPtr<OneMesh>();
}

bool Font3D::canDraw(char c) const
{
    if (c == ' ' || !font)
        return true;
    const SmartPtr<OneMesh> node = glyph(c);
    return node && node->getMesh();
}

void Font3D::render(char c)
{
    if (c == ' ' || !font || !renderer)
        return;
    const SmartPtr<OneMesh> node = glyph(c);
    const SmartPtr<Mesh> mesh = node ? node->getMesh() : SmartPtr<Mesh>();
    if (!mesh)
        return;
    Matrix place = node->getWorldMatrix();
    // Zeroing the translation keeps only the node's rotation and scale, so the glyph sits where
    // the caller put world matrix 0.
    place.setTranslation(0.0f, 0.0f, 0.0f);
    const Matrix saved = renderer->getObjectTransform(0);
    WorldMatrix::setExact(*renderer, saved * place);
    mesh->renderMeshDisplay();
    // Restoring the saved matrix lets each following character start from the caller's own
    // placement.
    WorldMatrix::setExact(*renderer, saved);
}
