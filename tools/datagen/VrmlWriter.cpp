// The VRML writer:
//   numbers and values - plain decimal text, blanks inside a value;
//   structure          - nodes, node-valued fields, children lists, indentation;
//   fields             - single values, lists (commas between elements), face indices;
//   common nodes       - material, texture, face set, sphere, viewpoint, lights, timer,
//                        interpolators.
#include "tools/datagen/VrmlWriter.h"

#include <cmath>
#include <cstdio>
#include <type_traits>

// The header line comes first, so text() starts with it even before any node is written.
VrmlWriter::VrmlWriter()
{
    out = "#VRML V2.0 utf8\n\n";
}

// Non-finite values become 0. %.6f never uses an exponent, and even float's largest magnitude fits
// in 64 characters. For example, 2.5 gives "2.500000" then "2.5"; 3.0 gives "3." then "3";
// -0.0000001 rounds to "-0.000000", trims to "-0" and is written "0".
std::string VrmlWriter::number(float value)
{
    if (!std::isfinite(value))
        value = 0.0f;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6f", static_cast<double>(value));
    std::string text = buffer;
    const std::size_t dot = text.find('.');
    // Trimming only when a dot is present keeps integer text such as "100" whole; the dot also
    // stops the loop.
    if (dot != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    if (text == "-0")
        text = "0";
    return text;
}

std::string VrmlWriter::value(const VrmlVec2& v)
{
    return number(v.u) + " " + number(v.v);
}

std::string VrmlWriter::value(const VrmlVec3& v)
{
    return number(v.x) + " " + number(v.y) + " " + number(v.z);
}

std::string VrmlWriter::value(const VrmlRotation& v)
{
    return number(v.x) + " " + number(v.y) + " " + number(v.z) + " " + number(v.angle);
}

// All output passes through here, indented two spaces per open level.
void VrmlWriter::line(const std::string& text)
{
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += text;
    out += '\n';
}

// Each begin raises depth and must be matched by endNode or endChildren. These lower depth before
// writing the closer, so it lines up with its opening line.
void VrmlWriter::beginNode(const std::string& type, const std::string& defName)
{
    line((defName.empty() ? "" : "DEF " + defName + " ") + type + " {");
    ++depth;
}

void VrmlWriter::beginNodeField(const std::string& field, const std::string& type, const std::string& defName)
{
    line(field + " " + (defName.empty() ? "" : "DEF " + defName + " ") + type + " {");
    ++depth;
}

void VrmlWriter::endNode()
{
    --depth;
    line("}");
}

void VrmlWriter::beginChildren()
{
    line("children [");
    ++depth;
}

void VrmlWriter::endChildren()
{
    --depth;
    line("]");
}

void VrmlWriter::field(const std::string& name, float v)
{
    line(name + " " + number(v));
}

void VrmlWriter::field(const std::string& name, int v)
{
    line(name + " " + std::to_string(v));
}

// VRML spells booleans TRUE and FALSE.
void VrmlWriter::field(const std::string& name, bool v)
{
    line(name + (v ? " TRUE" : " FALSE"));
}

void VrmlWriter::field(const std::string& name, const VrmlVec2& v)
{
    line(name + " " + value(v));
}

void VrmlWriter::field(const std::string& name, const VrmlVec3& v)
{
    line(name + " " + value(v));
}

void VrmlWriter::field(const std::string& name, const VrmlRotation& v)
{
    line(name + " " + value(v));
}

// The text goes between double quotes as given.
void VrmlWriter::field(const std::string& name, const std::string& text)
{
    line(name + " \"" + text + "\"");
}

// Commas follow every element but the last. A row is written after each perLine elements and at
// the end: seven VrmlVec3 with perLine 3 give rows of 3, 3 and 1, and keys {0, 0.5, 1} with
// perLine 8 give the single row "0, 0.5, 1". An empty list writes just the brackets. The last
// branch needs a value overload, so T is float, int, VrmlVec2, VrmlVec3 or VrmlRotation.
template <typename T>
void VrmlWriter::list(const std::string& name, const std::vector<T>& values, int perLine)
{
    line(name + " [");
    ++depth;
    std::string row;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!row.empty())
            row += " ";
        if constexpr (std::is_same_v<T, float>)
            row += number(values[i]);
        else if constexpr (std::is_same_v<T, int>)
            row += std::to_string(values[i]);
        else
            row += value(values[i]);
        const bool lastOne = i + 1 == values.size();
        if (!lastOne)
            row += ",";
        if (lastOne || (i + 1) % static_cast<std::size_t>(perLine) == 0) {
            line(row);
            row.clear();
        }
    }
    --depth;
    line("]");
}

// Row widths only affect layout: eight floats, four VrmlVec2, three VrmlVec3 or two rotations per
// row.
void VrmlWriter::field(const std::string& name, const std::vector<float>& values)
{
    list(name, values, 8);
}

void VrmlWriter::field(const std::string& name, const std::vector<VrmlVec2>& values)
{
    list(name, values, 4);
}

void VrmlWriter::field(const std::string& name, const std::vector<VrmlVec3>& values)
{
    list(name, values, 3);
}

void VrmlWriter::field(const std::string& name, const std::vector<VrmlRotation>& values)
{
    list(name, values, 2);
}

// Indices are taken perFace at a time; each face ends with -1 and a comma separates faces. With
// perFace 3, {0, 1, 2, 2, 3, 0} gives "0 1 2 -1," and "2 3 0 -1". A count not divisible by perFace
// leaves a shorter last face.
void VrmlWriter::faceIndices(const std::string& name, const std::vector<int>& indices, int perFace)
{
    line(name + " [");
    ++depth;
    for (std::size_t i = 0; i < indices.size(); i += static_cast<std::size_t>(perFace)) {
        std::string face;
        for (std::size_t k = i; k < i + static_cast<std::size_t>(perFace) && k < indices.size(); ++k)
            face += std::to_string(indices[k]) + " ";
        face += "-1";
        if (i + static_cast<std::size_t>(perFace) < indices.size())
            face += ",";
        line(face);
    }
    --depth;
    line("]");
}

void VrmlWriter::use(const std::string& field, const std::string& name)
{
    line(field + " USE " + name);
}

void VrmlWriter::route(const std::string& from, const std::string& to)
{
    line("ROUTE " + from + " TO " + to);
}

void VrmlWriter::comment(const std::string& text)
{
    line("# " + text);
}

// All six fields are written, even when they hold the defaults.
void VrmlWriter::material(const VrmlMaterialDesc& desc, const std::string& defName)
{
    beginNodeField("material", "Material", defName);
    field("diffuseColor", desc.diffuseColor);
    field("ambientIntensity", desc.ambientIntensity);
    field("specularColor", desc.specularColor);
    field("shininess", desc.shininess);
    field("transparency", desc.transparency);
    field("emissiveColor", desc.emissiveColor);
    endNode();
}

void VrmlWriter::imageTexture(const std::string& url)
{
    beginNodeField("texture", "ImageTexture");
    field("url", url);
    endNode();
}

// The order is solid, coordinates, optional normals and texture points, coordIndex, optional
// texCoordIndex, then the per-face normal choice. With normals but no faceNormals, the corners
// take them by coordIndex. With faceNormals, it writes normalPerVertex FALSE and a plain comma
// list of one normal index per triangle, without -1.
void VrmlWriter::indexedFaceSet(const VrmlMeshDesc& mesh, const std::string& defName)
{
    beginNodeField("geometry", "IndexedFaceSet", defName);
    field("solid", mesh.solid);
    beginNodeField("coord", "Coordinate", mesh.coordName);
    field("point", mesh.points);
    endNode();
    if (!mesh.normals.empty()) {
        beginNodeField("normal", "Normal");
        field("vector", mesh.normals);
        endNode();
    }
    if (!mesh.texPoints.empty()) {
        beginNodeField("texCoord", "TextureCoordinate", mesh.texCoordName);
        field("point", mesh.texPoints);
        endNode();
    }
    faceIndices("coordIndex", mesh.triangles, 3);
    if (!mesh.texTriangles.empty())
        faceIndices("texCoordIndex", mesh.texTriangles, 3);
    if (!mesh.faceNormals.empty()) {
        field("normalPerVertex", false);
        list("normalIndex", mesh.faceNormals, 12);
    }
    endNode();
}

// Only a material goes into the Appearance; no texture is written here.
void VrmlWriter::shape(const VrmlMaterialDesc& paint, const VrmlMeshDesc& mesh, const std::string& paintName,
                       const std::string& meshName)
{
    beginNode("Shape");
    beginNodeField("appearance", "Appearance");
    material(paint, paintName);
    endNode();
    indexedFaceSet(mesh, meshName);
    endNode();
}

// The Transform carries the DEF name, so a ROUTE to name.set_translation moves it; the material
// stays unnamed.
void VrmlWriter::placedShape(const std::string& name, const VrmlVec3& translation, const VrmlMaterialDesc& paint,
                             const VrmlMeshDesc& mesh)
{
    beginNode("Transform", name);
    field("translation", translation);
    beginChildren();
    shape(paint, mesh, "", name + "-FACES");
    endChildren();
    endNode();
}

void VrmlWriter::sphere(float radius)
{
    beginNodeField("geometry", "Sphere");
    field("radius", radius);
    endNode();
}

// The description is left out when empty.
void VrmlWriter::viewpoint(const VrmlViewpointDesc& desc, const std::string& defName)
{
    beginNode("Viewpoint", defName);
    field("position", desc.position);
    field("orientation", desc.orientation);
    field("fieldOfView", desc.fieldOfView);
    if (!desc.description.empty())
        field("description", desc.description);
    endNode();
}

void VrmlWriter::directionalLight(const VrmlDirectionalLightDesc& desc, const std::string& defName)
{
    beginNode("DirectionalLight", defName);
    field("intensity", desc.intensity);
    field("color", desc.color);
    field("direction", desc.direction);
    field("on", desc.on);
    endNode();
}

void VrmlWriter::pointLight(const VrmlPointLightDesc& desc, const std::string& defName)
{
    beginNode("PointLight", defName);
    field("intensity", desc.intensity);
    field("color", desc.color);
    field("location", desc.location);
    field("on", desc.on);
    field("radius", desc.radius);
    field("attenuation", desc.attenuation);
    endNode();
}

// Only cycleInterval and loop are written.
void VrmlWriter::timeSensor(const std::string& defName, float cycleInterval, bool loop)
{
    beginNode("TimeSensor", defName);
    field("cycleInterval", cycleInterval);
    field("loop", loop);
    endNode();
}

// The caller must give one value per key; both lists are written as they come.
void VrmlWriter::positionInterpolator(const std::string& defName, const std::vector<float>& keys, const std::vector<VrmlVec3>& values)
{
    beginNode("PositionInterpolator", defName);
    field("key", keys);
    field("keyValue", values);
    endNode();
}

void VrmlWriter::orientationInterpolator(const std::string& defName, const std::vector<float>& keys,
                                         const std::vector<VrmlRotation>& values)
{
    beginNode("OrientationInterpolator", defName);
    field("key", keys);
    field("keyValue", values);
    endNode();
}

// Corners 0-3 lie on the z = hi.z face in the order (lo.x, lo.y), (hi.x, lo.y), (hi.x, hi.y),
// (lo.x, hi.y), counter-clockwise seen from +z; 4-7 repeat them at lo.z. Each side quad a, b, c, d
// splits into (a, b, c) and (c, d, a), giving 36 indices in side order +z, -z, +x, -x, +y, -y.
VrmlMeshDesc VrmlMeshDesc::box(VrmlVec3 lo, VrmlVec3 hi)
{
    VrmlMeshDesc mesh;
    mesh.points = {{lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z},
                   {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}};
    const int sides[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {1, 5, 6, 2}, {4, 0, 3, 7}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    for (const auto& side : sides)
        mesh.triangles.insert(mesh.triangles.end(), {side[0], side[1], side[2], side[2], side[3], side[0]});
    return mesh;
}

// The cross product of the two edges is the face normal. Its dot product with the sum of the
// corners (three times the centroid) is positive when the normal points away from the origin;
// otherwise b and c swap. A zero result, from a degenerate triangle or one whose plane meets the
// origin, keeps the given order. The solid must contain the origin.
void VrmlMeshDesc::addOutward(int a, int b, int c)
{
    const VrmlVec3& p = points[size_t(a)];
    const VrmlVec3& q = points[size_t(b)];
    const VrmlVec3& r = points[size_t(c)];
    const VrmlVec3 u{q.x - p.x, q.y - p.y, q.z - p.z};
    const VrmlVec3 v{r.x - p.x, r.y - p.y, r.z - p.z};
    const VrmlVec3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const float outward = n.x * (p.x + q.x + r.x) + n.y * (p.y + q.y + r.y) + n.z * (p.z + q.z + r.z);
    if (outward >= 0.0f)
        triangles.insert(triangles.end(), {a, b, c});
    else
        triangles.insert(triangles.end(), {a, c, b});
}

// The north pole is at index 0, then rings - 1 circles of segments points at polar angle pi * i /
// rings, and the south pole last. So segments 8 and rings 4 give 26 points, south = 25, and 16 +
// 32 = 48 triangles.
VrmlMeshDesc VrmlMeshDesc::ball(float radius, int segments, int rings)
{
    VrmlMeshDesc mesh;
    mesh.points.push_back({0.0f, radius, 0.0f});
    for (int i = 1; i < rings; ++i) {
        const double theta = M_PI * i / rings;
        for (int j = 0; j < segments; ++j) {
            const double phi = 2.0 * M_PI * j / segments;
            mesh.points.push_back({float(radius * std::sin(theta) * std::cos(phi)), float(radius * std::cos(theta)),
                                   float(radius * std::sin(theta) * std::sin(phi))});
        }
    }
    mesh.points.push_back({0.0f, -radius, 0.0f});
    const int south = int(mesh.points.size()) - 1;
    // The modulo wraps j + 1 = segments back to the circle's first point, closing each ring.
    const auto at = [segments](int ring, int j) { return 1 + (ring - 1) * segments + (j % segments); };
    for (int j = 0; j < segments; ++j) {
        mesh.addOutward(0, at(1, j), at(1, j + 1));
        mesh.addOutward(south, at(rings - 1, j + 1), at(rings - 1, j));
    }
    for (int ring = 1; ring + 1 < rings; ++ring)
        for (int j = 0; j < segments; ++j) {
            mesh.addOutward(at(ring, j), at(ring + 1, j), at(ring + 1, j + 1));
            mesh.addOutward(at(ring + 1, j + 1), at(ring, j + 1), at(ring, j));
        }
    // Every point lies at distance radius from the origin, so dividing by its length gives the
    // outward unit normal.
    for (const VrmlVec3& p : mesh.points) {
        const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        mesh.normals.push_back({p.x / length, p.y / length, p.z / length});
    }
    return mesh;
}

VrmlMeshDesc VrmlMeshDesc::flatBox(VrmlVec3 lo, VrmlVec3 hi)
{
    VrmlMeshDesc mesh = box(lo, hi);
    // The sides in box()'s order: +z, -z, +x, -x, +y, -y; two triangles each.
    mesh.normals = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    // Both triangles of side s take normal s, giving 12 indices that match box()'s 12 triangles.
    for (int side = 0; side < 6; ++side)
        mesh.faceNormals.insert(mesh.faceNormals.end(), {side, side});
    return mesh;
}

VrmlMeshDesc VrmlMeshDesc::texturedBox(float half)
{
    VrmlMeshDesc mesh = box({-half, -half, -half}, {half, half, half});
    mesh.texPoints = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Texture indices 0, 1, 2 and 2, 3, 0 follow each quad's corner split, so corners a, b, c, d
    // map to (0,0), (1,0), (1,1), (0,1).
    for (int side = 0; side < 6; ++side)
        mesh.texTriangles.insert(mesh.texTriangles.end(), {0, 1, 2, 2, 3, 0});
    return mesh;
}
