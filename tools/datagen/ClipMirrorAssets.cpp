// Sections: smooth solids (grid surfaces with normals); the two scenes; the pictures.

#include "tools/datagen/ClipMirrorAssets.h"

#include "core/Image.h"
#include "tools/datagen/AssetManifest.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/PicturePainter.h"
#include "tools/datagen/VrmlWriter.h"

#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace {

constexpr int kJpegQuality = 92;
constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------------------------
// Smooth solids

struct Vec {
    double x, y, z;
    Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator*(double f) const { return {x * f, y * f, z * f}; }
    double dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec cross(const Vec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    Vec unit() const
    {
        const double l = std::sqrt(dot(*this));
        return l > 1e-12 ? *this * (1.0 / l) : Vec{0.0, 1.0, 0.0};
    }
};

// Engine units to the file's: ten times larger, z turned round.
Vec toFile(const Vec& engine) { return {engine.x * 10.0, engine.y * 10.0, -engine.z * 10.0}; }

VrmlVec3 rounded(const Vec& v)
{
    // Three decimals keep the files short and the same on every run.
    const auto r = [](double a) { return static_cast<float>(std::round(a * 1000.0) / 1000.0); };
    return {r(v.x), r(v.y), r(v.z)};
}

// A closed surface over a grid: u around (0..1, the last column meeting the first), v from one
// end to the other. Triangles are turned to face outwards (positive enclosed volume in the
// file's right-handed space); normals are the area-weighted face normals gathered at each
// position, so seams and poles shade smoothly.
VrmlMeshDesc gridSurface(const std::function<Vec(double, double)>& at, int columns, int rows)
{
    std::vector<Vec> points;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i)
            points.push_back(at(double(i) / columns, double(j) / rows));
    std::vector<int> triangles;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            const int a = j * (columns + 1) + i, b = a + 1, c = a + columns + 1, d = c + 1;
            triangles.insert(triangles.end(), {a, b, d, d, c, a});
        }
    }
    double volume = 0.0;
    for (size_t t = 0; t < triangles.size(); t += 3)
        volume += points[size_t(triangles[t])].dot(points[size_t(triangles[t + 1])].cross(points[size_t(triangles[t + 2])]));
    if (volume < 0.0)
        for (size_t t = 0; t < triangles.size(); t += 3)
            std::swap(triangles[t + 1], triangles[t + 2]);

    std::map<std::tuple<long, long, long>, Vec> gathered;
    const auto key = [](const Vec& p) {
        return std::make_tuple(std::lround(p.x * 1000.0), std::lround(p.y * 1000.0), std::lround(p.z * 1000.0));
    };
    for (size_t t = 0; t < triangles.size(); t += 3) {
        const Vec& p0 = points[size_t(triangles[t])];
        const Vec n = (points[size_t(triangles[t + 1])] - p0).cross(points[size_t(triangles[t + 2])] - p0);
        for (int k = 0; k < 3; ++k) {
            Vec& sum = gathered.emplace(key(points[size_t(triangles[t + size_t(k)])]), Vec{0, 0, 0}).first->second;
            sum = sum + n;
        }
    }
    VrmlMeshDesc mesh;
    for (const Vec& p : points) {
        mesh.points.push_back(rounded(p));
        mesh.normals.push_back(rounded(gathered[key(p)].unit()));
    }
    mesh.triangles = triangles;
    return mesh;
}

// An ellipsoid about an engine-space centre (radii in engine units).
VrmlMeshDesc ellipsoid(const Vec& centre, const Vec& radii, int columns, int rows)
{
    const Vec c = toFile(centre);
    return gridSurface(
        [&](double u, double v) {
            const double theta = 2.0 * kPi * u, phi = kPi * v;
            return c + Vec{radii.x * 10.0 * std::sin(phi) * std::cos(theta), radii.y * 10.0 * std::cos(phi),
                           radii.z * 10.0 * std::sin(phi) * std::sin(theta)};
        },
        columns, rows);
}

// A spike through the centre along `axis` (of any length): `length` units out to each point,
// `width` units from its axis at the centre and nearly as wide until close to the points.
VrmlMeshDesc spindle(const Vec& axis, double length, double width, int columns, int rows)
{
    const Vec d = axis.unit();
    const Vec e1 = (std::fabs(d.x) < 0.9 ? Vec{1.0, 0.0, 0.0} : Vec{0.0, 1.0, 0.0}).cross(d).unit();
    const Vec e2 = d.cross(e1);
    return gridSurface(
        [&](double u, double v) {
            const double theta = 2.0 * kPi * u, phi = kPi * v;
            const double w = width * std::sqrt(std::sin(phi));
            return toFile(d * (length * std::cos(phi)) + e1 * (w * std::cos(theta)) + e2 * (w * std::sin(theta)));
        },
        columns, rows);
}

// A ring about an engine-space centre, lying in the x-y plane.
VrmlMeshDesc torus(const Vec& centre, double ring, double tube, int columns, int rows)
{
    const Vec c = toFile(centre);
    return gridSurface(
        [&](double u, double v) {
            const double a = 2.0 * kPi * u, b = 2.0 * kPi * v;
            const double r = (ring + tube * std::cos(b)) * 10.0;
            return c + Vec{r * std::cos(a), r * std::sin(a), tube * 10.0 * std::sin(b)};
        },
        columns, rows);
}

// A ball whose radius swells and shrinks in bumps.
VrmlMeshDesc lumpyBall(const Vec& centre, double radius, int columns, int rows)
{
    const Vec c = toFile(centre);
    return gridSurface(
        [&](double u, double v) {
            const double theta = 2.0 * kPi * u, phi = kPi * v;
            const double r = radius * 10.0 * (1.0 + 0.15 * std::sin(5.0 * theta) * std::sin(4.0 * phi));
            return c + Vec{r * std::sin(phi) * std::cos(theta), r * std::cos(phi), r * std::sin(phi) * std::sin(theta)};
        },
        columns, rows);
}

// Another surface's points, normals and faces added to a mesh.
void append(VrmlMeshDesc& mesh, const VrmlMeshDesc& part)
{
    const int base = static_cast<int>(mesh.points.size());
    mesh.points.insert(mesh.points.end(), part.points.begin(), part.points.end());
    mesh.normals.insert(mesh.normals.end(), part.normals.begin(), part.normals.end());
    for (int index : part.triangles)
        mesh.triangles.push_back(base + index);
}

struct Solid {
    const char* name;
    VrmlMeshDesc mesh;
    VrmlVec3 color;
};

// A solid in its colour; `glow` (0..1) of the colour is emitted, so the sides its lights miss
// keep their colour. It shines white at `shine`, or, `tinted`, in its own colour.
void writeSolid(VrmlWriter& vrml, const Solid& solid, float glow = 0.0f, float shine = 0.5f, float shininess = 0.3f,
                bool tinted = false)
{
    VrmlMaterialDesc paint;
    paint.diffuseColor = solid.color;
    paint.ambientIntensity = 0.3f;
    paint.specularColor = {shine, shine, shine};
    if (tinted)
        paint.specularColor = {shine * solid.color.x, shine * solid.color.y, shine * solid.color.z};
    paint.shininess = shininess;
    paint.emissiveColor = {glow * solid.color.x, glow * solid.color.y, glow * solid.color.z};
    vrml.beginNode("Transform", solid.name);
    vrml.beginChildren();
    vrml.shape(paint, solid.mesh);
    vrml.endChildren();
    vrml.endNode();
}

void writeLamp(VrmlWriter& vrml, const Vec& engine, const char* name = "Lamp", float intensity = 1.0f)
{
    VrmlPointLightDesc lamp;
    const Vec at = toFile(engine);
    lamp.location = {float(at.x), float(at.y), float(at.z)};
    lamp.radius = 3000.0f;
    lamp.intensity = intensity;
    vrml.pointLight(lamp, name);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Scenes

std::string kaleidoscopeSceneText()
{
    VrmlWriter vrml;
    // The effect keeps each copy's part inside its octant: solids that reach across the walls
    // from the centre are cut there and meet their mirror images.
    vrml.comment("Stand-in scene for the kaleidoscope: coloured solids linked through the centre.");
    // The section draws the scene by its own lights alone, and the kaleidoscope multiplies
    // every colour by its cube map's picture: a key lamp, a fill lamp from the opposite side
    // and a glow of each solid's own colour keep the sides away from the key from going black.
    writeLamp(vrml, Vec{60.0, 65.0, 55.0});
    writeLamp(vrml, Vec{-50.0, -30.0, -45.0}, "Fill", 0.8f);
    const Solid solids[] = {
        {"Ball", ellipsoid({0.0, 18.0, 12.0}, {16.0, 16.0, 16.0}, 16, 10), {1.0f, 0.55f, 0.15f}},
        {"Egg", ellipsoid({0.0, 0.0, 0.0}, {54.0, 15.0, 15.0}, 20, 10), {0.2f, 0.6f, 1.0f}},
        {"Ring", torus({0.0, 0.0, 0.0}, 32.0, 10.0, 28, 10), {0.4f, 1.0f, 0.35f}},
        {"Rod", ellipsoid({0.0, 0.0, 0.0}, {12.0, 12.0, 50.0}, 16, 10), {0.95f, 0.85f, 0.2f}},
        {"Bead", ellipsoid({20.0, 20.0, -15.0}, {9.0, 9.0, 9.0}, 12, 8), {1.0f, 0.3f, 0.7f}},
    };
    for (const Solid& solid : solids)
        writeSolid(vrml, solid, kKaleidoscopeGlow, kKaleidoscopeShine, kKaleidoscopeShininess, true);
    return vrml.text();
}

std::string objectAsset2SceneText()
{
    VrmlWriter vrml;
    // The kaleidoscope moves its scene up to 80 units out along each axis before it keeps each
    // copy's own octant, and Part8 shows the scene five times larger. Spikes 95 units out in 26
    // directions (the axes, the cube's corners and its edges' middles) reach past 80 units
    // whichever way the scene is turned, so the eight copies always cross the three walls,
    // meet there and are cut there; the ball Part8 frames stays small.
    vrml.comment("Stand-in object: a lumpy ball pierced by spikes, about the centre.");
    // The bench draws the object's line trails under its white key light, thirteen times
    // white, and the glow adds the object again some two and a half times: a paint that dark
    // stays short of white there, shaded from its lit side to its rim. Its own lamp, as strong,
    // lights it alike where Part8 shows it with nothing else.
    writeLamp(vrml, Vec{105.0, 130.0, -80.0}, "Lamp", kObjectLampIntensity);
    VrmlMeshDesc urchin = lumpyBall({0.0, 0.0, 0.0}, 34.0, 16, 10);
    const Vec axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {-1, 1, 1},
                        {1, 1, 0}, {1, -1, 0}, {1, 0, 1}, {1, 0, -1}, {0, 1, 1}, {0, 1, -1}};
    for (const Vec& axis : axes)
        append(urchin, spindle(axis, 95.0, 7.0, 4, 6));
    writeSolid(vrml, {"Urchin", urchin, kObjectPaint}, 0.0f, 0.04f, 0.35f);
    return vrml.text();
}

bool writeKaleidoscopeScene(const AssetEntry&, AssetWriter& out) { return out.writeText(kaleidoscopeSceneText()); }

bool writeObjectAsset2Scene(const AssetEntry&, AssetWriter& out) { return out.writeText(objectAsset2SceneText()); }

// ---------------------------------------------------------------------------------------------
// Pictures

bool writeSphereCubeFace(const AssetEntry& entry, AssetWriter& out)
{
    struct Face {
        std::uint32_t from, to;
        bool vertical;
    };
    static const Face faces[] = {
        {PicturePainter::rgb(20, 40, 140), PicturePainter::rgb(90, 210, 230), true},
        {PicturePainter::rgb(120, 20, 20), PicturePainter::rgb(250, 160, 40), true},
        {PicturePainter::rgb(90, 30, 150), PicturePainter::rgb(240, 140, 200), false},
        {PicturePainter::rgb(20, 80, 30), PicturePainter::rgb(190, 240, 70), false},
        {PicturePainter::rgb(20, 20, 60), PicturePainter::rgb(200, 200, 210), true},
        {PicturePainter::rgb(60, 40, 10), PicturePainter::rgb(230, 220, 150), false},
    };
    if (entry.variant < 0 || entry.variant >= static_cast<int>(sizeof faces / sizeof faces[0]))
        return false;
    const Face& face = faces[entry.variant];
    Image image;
    image.allocate(128, 128);
    PicturePainter paint(image);
    if (face.vertical)
        paint.verticalGradient(face.from, face.to);
    else
        paint.horizontalGradient(face.from, face.to);
    return out.writePicture(image, kJpegQuality);
}
