// The scene builder: turns the section tree into a MeshContainer. Each Transform becomes a
// mesh node collecting the geometry of its Shapes; lights, viewpoints, time sensors,
// interpolators and routes become their scene nodes. Positions go through the scene
// conversion matrix (a tenth, z mirrored), rotations become (x, y, -z, -angle).
//   createMeshContainer, buildTransform, buildChildren, buildShape, buildSwitch
//   materials: buildAppearance, buildMaterial, buildImageTexture, buildSphere
//   nodes: buildViewpoint, buildTimeSensor, the interpolators, the lights
//   buildRoute
// Every value is taken only when its kind is the expected one: a USE reference may share a
// section of another node type.

#include "scene/vrml/VrmlImport.h"

#include "core/Debug.h"
#include "scene/mesh/Mesh.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneCamera.h"
#include "scene/nodes/OneCoordInterPolator.h"
#include "scene/nodes/OneDirectional.h"
#include "scene/nodes/OneMesh.h"
#include "scene/nodes/OneOmni.h"
#include "scene/nodes/OnePositionInterPolator.h"
#include "scene/nodes/OneRotationInterPolator.h"
#include "scene/nodes/OneSpot.h"
#include "scene/nodes/OneTimer.h"
#include "scene/SceneConversion.h"
#include "scene/vrml/VrmlArray.h"
#include "scene/vrml/VrmlConversion.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

// Below this a transparency counts as none, and within it of 0.5 as additive.
constexpr float kTransparencyEpsilon = 1.0000000116860974e-7f;
constexpr float kDefaultFieldOfView = 0.6024f;
// Lights and cameras inside Transforms are not placed by them; they hang under no node.
const char* const kNoParent = "none";

const VrmlSection kEmpty;

const VrmlSection& sectionOf(const VrmlVar& entry)
{
    const VrmlSection* section = entry.getSection();
    return section ? *section : kEmpty;
}

// The value of the last entry of that name and kind in the section, if any.
template <class T, bool (VrmlVar::*get)(T&) const>
void lastValue(const VrmlSection& section, const char* name, T& value)
{
    for (const VrmlVar& e : section.entries)
        if (e.name == name)
            (e.*get)(value);
}

void lastVector(const VrmlSection& s, const char* name, Vector& v)
{
    lastValue<Vector, &VrmlVar::getVector>(s, name, v);
}
void lastQuaternion(const VrmlSection& s, const char* name, Quaternion& q)
{
    lastValue<Quaternion, &VrmlVar::getQuaternion>(s, name, q);
}
void lastFloat(const VrmlSection& s, const char* name, float& f)
{
    lastValue<float, &VrmlVar::getFloat>(s, name, f);
}
void lastBool(const VrmlSection& s, const char* name, bool& b)
{
    lastValue<bool, &VrmlVar::getBool>(s, name, b);
}

// The first array of that name in the section (an interpolator's keys or values).
const VrmlArray* arrayNamed(const VrmlSection& section, const char* name)
{
    for (const VrmlVar& e : section.entries)
        if (e.name == name && e.getArray())
            return e.getArray();
    return nullptr;
}

Color colorOf(const Vector& v)
{
    return Color(v.x, v.y, v.z, 1.0f);
}

} // namespace

MeshContainer* VrmlImport::createMeshContainer()
{
    MeshContainer* container = new MeshContainer(renderer, fileName);
    geometryUses.clear();
    faceSetLists.clear();
    if (!root)
        return container;
    for (const VrmlVar& entry : root->entries) {
        if (!entry.getSection() || buildSceneNode(container, entry))
            continue;
        if (entry.typeName == "Transform")
            buildTransform(container, entry, kNoParent);
        else if (entry.typeName == "Switch")
            buildSwitch(container, entry);
        else if (entry.typeName == "ROUTE")
            buildRoute(container, entry);
    }
    vrmlConversion::retargetMorphRoutes(*container);
    settleGeometryUses(container);
    warnAboutWhatIsMissing(container);
    return container;
}

namespace {

bool hasAnyNode(const MeshContainer* container)
{
    return container->getOneMeshCount() + container->getOneLightCount() + container->getOneCameraCount() +
               container->getOneTimerCount() + container->getPositionInterPolatorCount() +
               container->getRotationInterPolatorCount() + container->getCoordInterPolatorCount() >
           0;
}

} // namespace

// Linking gives a display only to a node that shares no source, and replaces the mesh of one
// that does: a USE that adds nothing to draw must neither hide the faces the Transform's other
// Shapes gave nor stand in for a USE that brings some.
void VrmlImport::settleGeometryUses(MeshContainer* container)
{
    // The geometry linking takes for a name: the last node's of that name.
    std::map<std::string, const Mesh*> geometries;
    for (int i = 0; i < container->getOneMeshCount(); ++i) {
        const SmartPtr<OneMesh> node = container->getOneMesh(i);
        if (node && node->getMesh())
            geometries[node->getMesh()->getName().getCString()] = node->getMesh().get();
    }
    for (int i = 0; i < container->getOneMeshCount(); ++i) {
        const SmartPtr<OneMesh> node = container->getOneMesh(i);
        const auto uses = node ? geometryUses.find(node.get()) : geometryUses.end();
        if (uses == geometryUses.end())
            continue;
        const Mesh* own = node->getMesh().get();
        const GeometryUse* bringing = nullptr;
        for (const GeometryUse& use : uses->second) {
            const auto found = geometries.find(use.name.getCString());
            // Linking would leave such a shape without geometry, without a word.
            if (found == geometries.end())
                warnAboutScene("VrmlImport::buildShape", String("geometry USE of a name no face set bears:") + use.name,
                               use.line);
            else if (found->second != own && found->second->getTriangleCount() > 0)
                bringing = &use;
        }
        if (bringing)
            node->setSourceName(bringing->name);
        else if (own && own->getTriangleCount() > 0)
            node->setSourceName("noSource");
    }
}

void VrmlImport::warnAboutWhatIsMissing(MeshContainer* container)
{
    // A read that failed said why already.
    if (container->hasSomethingToDraw() || failures > 0)
        return;
    if (passedOver.empty()) {
        // Words and nothing else: no node of any kind the reader takes. A file cut short or
        // empty said so already.
        if (readEnd == READ_WHOLE && !hasAnyNode(container)) {
            ++warnings;
            userFileWarning("VrmlImport::createMeshContainer",
                            placed("nothing to draw", 0) + ": it holds no node the reader takes (Transform, "
                                                           "Viewpoint, a light, a TimeSensor, an interpolator)");
        }
        return;
    }
    // A black screen should say why: what the file holds that the reader does not take.
    std::vector<std::pair<int, std::string>> byCount;
    for (const auto& type : passedOver)
        byCount.emplace_back(-type.second, type.first);
    std::sort(byCount.begin(), byCount.end());
    String list;
    for (const auto& type : byCount)
        list += String(list.isEmpty() ? "" : ", ") + -type.first + " " + type.second.c_str();
    ++warnings;
    userFileWarning("VrmlImport::createMeshContainer",
                    placed("nothing to draw", 0) + "; passed over: " + list +
                        " (shapes are read inside a Transform's children, with IndexedFaceSet or Sphere geometry)");
}

bool VrmlImport::buildSceneNode(MeshContainer* container, const VrmlVar& entry)
{
    const String& type = entry.typeName;
    if (type == "SpotLight")
        buildSpotLight(container, entry);
    else if (type == "PointLight")
        buildPointLight(container, entry);
    else if (type == "DirectionalLight")
        buildDirectionalLight(container, entry);
    else if (type == "Viewpoint")
        buildViewpoint(container, entry);
    else if (type == "PositionInterpolator")
        buildPositionInterpolator(container, entry);
    else if (type == "ColorInterpolator")
        buildColorInterpolator(container, entry);
    else if (type == "OrientationInterpolator")
        buildOrientationInterpolator(container, entry);
    else if (type == "CoordinateInterpolator")
        buildCoordinateInterpolator(container, entry);
    else if (type == "TimeSensor")
        buildTimeSensor(container, entry);
    else
        return false;
    return true;
}

// The transform reaches the node when its children list is met: values written after the
// list are not applied.
void VrmlImport::buildTransform(MeshContainer* container, const VrmlVar& entry, const String& parentName)
{
    const int index = container->addOneMesh(SmartPtr<Mesh>(new Mesh()), entry.name, parentName);
    SmartPtr<OneMesh> node = container->getOneMesh(index);
    Vector translation(0.0f, 0.0f, 0.0f);
    Quaternion rotation(1.0f, 0.0f, 0.0f, 0.0f);
    Vector scale(1.0f, 1.0f, 1.0f);
    Quaternion scaleOrientation(1.0f, 0.0f, 0.0f, 0.0f);
    for (const VrmlVar& e : sectionOf(entry).entries) {
        if (e.name == "translation")
            e.getVector(translation);
        else if (e.name == "rotation")
            e.getQuaternion(rotation);
        else if (e.name == "scale")
            e.getVector(scale);
        else if (e.name == "scaleOrientation")
            e.getQuaternion(scaleOrientation);
        else if (e.typeName == "Children" && e.getSection()) {
            node->setTranslation(vrmlConversion::point(translation));
            node->setRotation(vrmlConversion::rotation(rotation));
            node->setScaleOrientation(vrmlConversion::rotation(scaleOrientation));
            node->setScale(scale);
            buildChildren(container, node.get(), e, entry.name);
        } else if (e.typeName == "ROUTE") {
            buildRoute(container, e);
        }
    }
    finishShapes(node.get());
}

void VrmlImport::buildChildren(MeshContainer* container, OneMesh* node, const VrmlVar& entry, const String& parentName)
{
    for (const VrmlVar& e : sectionOf(entry).entries) {
        if (!e.getSection() || buildSceneNode(container, e))
            continue;
        if (e.typeName == "Shape")
            buildShape(node, e);
        else if (e.typeName == "Transform")
            buildTransform(container, e, parentName);
    }
}

// All Shapes of one Transform add to its one Mesh, each with its own material (a plain one
// without Appearance).
void VrmlImport::buildShape(OneMesh* node, const VrmlVar& entry)
{
    int materialIndex = -1;
    for (const VrmlVar& e : sectionOf(entry).entries) {
        if (e.typeName == "Appearance" && e.getSection()) {
            // A sphere before it took the node's mesh: nothing to add to.
            if (Mesh* mesh = node->getMesh().get())
                materialIndex = buildAppearance(mesh, e);
        } else if (e.typeName == "IndexedFaceSet" && e.getSection()) {
            buildIndexedFaceSet(node, e, materialIndex);
        } else if (e.typeName == "Sphere" && e.getSection()) {
            buildSphere(node, e);
        } else if (e.typeName == "USE" && e.name == "geometry") {
            String source;
            if (e.getString(source)) {
                node->setSourceName(source);
                geometryUses[node].push_back({source, e.line});
            }
        }
    }
}

void VrmlImport::buildSwitch(MeshContainer* container, const VrmlVar& entry)
{
    for (const VrmlVar& e : sectionOf(entry).entries)
        if (e.typeName == "ROUTE")
            buildRoute(container, e);
}

// --- Materials and spheres ---

int VrmlImport::buildAppearance(Mesh* mesh, const VrmlVar& entry)
{
    const int index = mesh->addMaterials(1);
    for (const VrmlVar& e : sectionOf(entry).entries) {
        if (e.typeName == "Material")
            buildMaterial(mesh->getMaterial(index), e);
        else if (e.typeName == "ImageTexture")
            buildImageTexture(mesh->getMaterial(index), e);
    }
    return index;
}

void VrmlImport::buildMaterial(Material& material, const VrmlVar& entry)
{
    Vector diffuse(0.0f, 0.0f, 0.0f), specular(0.0f, 0.0f, 0.0f), emissive(0.0f, 0.0f, 0.0f);
    float power = 0.0f;
    float ambientIntensity = 1.0f;
    bool transparent = false;
    bool additive = false;
    for (const VrmlVar& e : sectionOf(entry).entries) {
        float f = 0.0f;
        if (e.name == "diffuseColor")
            e.getVector(diffuse);
        else if (e.name == "specularColor")
            e.getVector(specular);
        else if (e.name == "emissiveColor")
            e.getVector(emissive);
        else if (e.name == "ambientIntensity")
            e.getFloat(ambientIntensity);
        else if (e.name == "shininess" && e.getFloat(f))
            power = f * 128.0f;
        else if (e.name == "transparency" && e.getFloat(f)) {
            // These only ever switch the flags on.
            if (f > kTransparencyEpsilon)
                transparent = true;
            if (std::fabs(f - 0.5f) < kTransparencyEpsilon)
                additive = true;
        }
    }
    material.diffuse = colorOf(diffuse);
    material.specular = colorOf(specular);
    material.emissive = colorOf(emissive);
    material.ambient = Color(diffuse.x * ambientIntensity, diffuse.y * ambientIntensity, diffuse.z * ambientIntensity, 1.0f);
    material.power = power;
    material.lighting = true;
    material.twoSided = true;
    material.clearTextureStage = true;
    if (transparent) {
        material.lighting = false;
        material.blendOp = 1;
        material.srcBlend = additive ? 1 : 4;
        material.destBlend = additive ? 1 : 5;
    }
}

// The texture is loaded later by the file's base name.
void VrmlImport::buildImageTexture(Material& material, const VrmlVar& entry)
{
    for (const VrmlVar& e : sectionOf(entry).entries) {
        String url;
        if (e.name == "url" && e.getString(url))
            material.textureNames.add(url.getBaseName());
    }
}

void VrmlImport::buildSphere(OneMesh* node, const VrmlVar& entry)
{
    node->setMesh(SmartPtr<Mesh>());
    node->setSphere(true);
    float radius = 0.0f;
    bool hasRadius = false;
    for (const VrmlVar& e : sectionOf(entry).entries)
        if (e.name == "radius" && e.getFloat(radius))
            hasRadius = true;
    if (hasRadius)
        node->setSphereRadius(radius);
}

// --- Cameras, timers, interpolators ---

void VrmlImport::buildViewpoint(MeshContainer* container, const VrmlVar& entry)
{
    const VrmlSection& s = sectionOf(entry);
    Vector position(0.0f, 0.0f, 0.0f);
    Quaternion orientation(1.0f, 0.0f, 0.0f, 0.0f);
    float fieldOfView = kDefaultFieldOfView;
    lastVector(s, "position", position);
    lastQuaternion(s, "orientation", orientation);
    lastFloat(s, "fieldOfView", fieldOfView);
    SmartPtr<OneCamera> camera = new OneCamera(entry.name);
    camera->setPosition(vrmlConversion::point(position));
    camera->setOrientation(vrmlConversion::rotation(orientation));
    camera->setFieldOfView(fieldOfView);
    camera->updateMatrix();
    container->addCamera(camera);
}

void VrmlImport::buildTimeSensor(MeshContainer* container, const VrmlVar& entry)
{
    const VrmlSection& s = sectionOf(entry);
    bool loop = false;
    float cycleInterval = 1.0f;
    lastBool(s, "loop", loop);
    lastFloat(s, "cycleInterval", cycleInterval);
    SmartPtr<OneTimer> timer = new OneTimer(entry.name);
    timer->setLoop(loop);
    timer->setCycleInterval(cycleInterval);
    container->addTimer(timer);
}

namespace {

// The "key" floats and "keyValue" values of an interpolator's section, in order, handed to
// the given calls.
template <class AddKey, class AddValue>
void fillKeys(const VrmlSection& section, AddKey addKey, AddValue addValue)
{
    if (const VrmlArray* keys = arrayNamed(section, "key")) {
        for (const VrmlVar& k : keys->elements) {
            float f = 0.0f;
            k.getFloat(f);
            addKey(f);
        }
    }
    if (const VrmlArray* values = arrayNamed(section, "keyValue"))
        for (const VrmlVar& v : values->elements)
            addValue(v);
}

SmartPtr<OnePositionInterPolator> vectorInterpolator(const VrmlVar& entry, bool convert)
{
    SmartPtr<OnePositionInterPolator> interpolator = new OnePositionInterPolator(entry.name);
    fillKeys(
        sectionOf(entry), [&](float k) { interpolator->addKey(k); },
        [&](const VrmlVar& v) {
            Vector value(0.0f, 0.0f, 0.0f);
            v.getVector(value);
            interpolator->addKeyValue(convert ? vrmlConversion::point(value) : value);
        });
    interpolator->removeUnusedKeys();
    return interpolator;
}

} // namespace

void VrmlImport::buildPositionInterpolator(MeshContainer* container, const VrmlVar& entry)
{
    container->addPositionInterPolator(vectorInterpolator(entry, true));
}

// A colour interpolator is kept among the position interpolators.
void VrmlImport::buildColorInterpolator(MeshContainer* container, const VrmlVar& entry)
{
    container->addPositionInterPolator(vectorInterpolator(entry, false));
}

void VrmlImport::buildOrientationInterpolator(MeshContainer* container, const VrmlVar& entry)
{
    SmartPtr<OneRotationInterPolator> interpolator = new OneRotationInterPolator(entry.name);
    fillKeys(
        sectionOf(entry), [&](float k) { interpolator->addKey(k); },
        [&](const VrmlVar& v) {
            Quaternion value(1.0f, 0.0f, 0.0f, 0.0f);
            v.getQuaternion(value);
            interpolator->addKeyValue(vrmlConversion::rotation(value));
        });
    interpolator->removeUnusedKeys();
    container->addRotationInterPolator(interpolator);
}

void VrmlImport::buildCoordinateInterpolator(MeshContainer* container, const VrmlVar& entry)
{
    SmartPtr<OneCoordInterPolator> interpolator = new OneCoordInterPolator(entry.name);
    fillKeys(
        sectionOf(entry), [&](float k) { interpolator->addKey(k); },
        [&](const VrmlVar& v) {
            Vector value(0.0f, 0.0f, 0.0f);
            v.getVector(value);
            interpolator->addKeyValue(vrmlConversion::point(value));
        });
    container->addCoordInterPolator(interpolator);
}

// --- Lights: 'on TRUE' is kept in the node, not sent, as the scene read from its cache keeps it;
// its owner switches the lights (setLights, reapplyLights). Sent here, a scene converted on a
// first run lit what was drawn next, where the same scene from its cache lit nothing ---

void VrmlImport::buildSpotLight(MeshContainer* container, const VrmlVar& entry)
{
    const VrmlSection& s = sectionOf(entry);
    float intensity = 1.0f, cutOffAngle = 0.0f, beamWidth = 0.0f, radius = 10.0f;
    Vector color(1.0f, 1.0f, 1.0f), location(0.0f, 0.0f, 0.0f), direction(0.0f, 1.0f, 0.0f);
    bool on = false;
    lastFloat(s, "intensity", intensity);
    lastVector(s, "color", color);
    lastVector(s, "location", location);
    lastVector(s, "direction", direction);
    lastFloat(s, "cutOffAngle", cutOffAngle);
    lastFloat(s, "beamWidth", beamWidth);
    lastBool(s, "on", on);
    lastFloat(s, "radius", radius);
    SmartPtr<OneSpot> light = new OneSpot(entry.name, renderer);
    light->setColor(colorOf(color));
    light->setIntensity(intensity);
    // The reader keeps no attenuation for a spot light.
    light->setAttenuation(Vector(1.0f, 0.0f, 0.0f));
    light->setRadius(radius / 10.0f);
    light->setLocation(vrmlConversion::point(location));
    light->setDirection(vrmlConversion::direction(direction));
    light->setBeamWidth(beamWidth);
    light->setCutOffAngle(cutOffAngle);
    light->keepOn(on);
    container->addLight(SmartPtr<OneLight>(light.get()), kNoParent);
}

void VrmlImport::buildPointLight(MeshContainer* container, const VrmlVar& entry)
{
    const VrmlSection& s = sectionOf(entry);
    float intensity = 1.0f, radius = 10.0f;
    Vector color(1.0f, 1.0f, 1.0f), location(0.0f, 0.0f, 0.0f), attenuation(1.0f, 0.0f, 0.0f);
    bool on = false;
    lastFloat(s, "intensity", intensity);
    lastVector(s, "color", color);
    lastVector(s, "location", location);
    lastFloat(s, "radius", radius);
    lastVector(s, "attenuation", attenuation);
    lastBool(s, "on", on);
    SmartPtr<OneOmni> light = new OneOmni(entry.name, renderer);
    light->setColor(colorOf(color));
    light->setIntensity(intensity);
    light->setAttenuation(attenuation);
    light->setRadius(radius / 10.0f);
    light->setLocation(vrmlConversion::point(location));
    light->keepOn(on);
    container->addLight(SmartPtr<OneLight>(light.get()), kNoParent);
}

void VrmlImport::buildDirectionalLight(MeshContainer* container, const VrmlVar& entry)
{
    const VrmlSection& s = sectionOf(entry);
    float intensity = 1.0f;
    Vector color(1.0f, 1.0f, 1.0f), direction(1.0f, 0.0f, 0.0f);
    bool on = false;
    lastFloat(s, "intensity", intensity);
    lastVector(s, "color", color);
    lastVector(s, "direction", direction);
    lastBool(s, "on", on);
    SmartPtr<OneDirectional> light = new OneDirectional(entry.name, renderer);
    light->setColor(colorOf(color));
    light->setIntensity(intensity);
    light->setDirection(vrmlConversion::direction(direction));
    light->keepOn(on);
    container->addLight(SmartPtr<OneLight>(light.get()), kNoParent);
}

// --- Routes ---

// 'ROUTE T.fraction_changed TO P.set_fraction' is a route from T to P: the container takes
// the from node, from field, to node and to field in that order, so that it binds.
void VrmlImport::buildRoute(MeshContainer* container, const VrmlVar& entry)
{
    String from, to;
    for (const VrmlVar& e : sectionOf(entry).entries) {
        if (e.name == "From")
            e.getString(from);
        else if (e.name == "To")
            e.getString(to);
    }
    const vrmlConversion::EventPath source = vrmlConversion::splitEventPath(from);
    const vrmlConversion::EventPath target = vrmlConversion::splitEventPath(to);
    container->addRoute(source.node, source.field, target.node, target.field);
}
