/*
 * Builds the sample VRML scene and writes it as text. The scene holds a camera, a directional
 * light, a point light, a textured cube, a half-size second cube that reuses the first one's
 * material and mesh by name, and a glowing sphere. A looping four-second timer turns the first
 * cube once per loop and moves the sphere one unit up and one unit down about its place.
 */
#include "tools/datagen/SampleScene.h"

#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/VrmlWriter.h"

namespace {

// A unit cube, its corners named for the scene's routes.
VrmlMeshDesc cubeMesh()
{
    VrmlMeshDesc mesh = VrmlMeshDesc::texturedBox(1.0f);
    // The name gives the mesh's coordinate node a label in the written text.
    mesh.coordName = "CubeCoord";
    return mesh;
}

} // namespace

std::string sampleSceneText()
{
    VrmlWriter vrml;
    vrml.comment("Stand-in sample scene.");

    VrmlViewpointDesc camera;
    camera.position = {0.0f, 1.5f, 8.0f};
    camera.orientation = {1.0f, 0.0f, 0.0f, -0.18f};
    camera.fieldOfView = 0.8f;
    camera.description = "Camera01";
    vrml.viewpoint(camera, "Camera01");

    VrmlDirectionalLightDesc sun;
    sun.direction = {-0.4f, -0.7f, -0.6f};
    sun.intensity = 0.8f;
    vrml.directionalLight(sun, "Sun");

    VrmlPointLightDesc lamp;
    lamp.color = {1.0f, 0.8f, 0.6f};
    lamp.location = {0.0f, 3.0f, 3.0f};
    lamp.radius = 20.0f;
    vrml.pointLight(lamp, "Lamp");

    VrmlMaterialDesc paint;
    paint.diffuseColor = {0.9f, 0.9f, 0.85f};
    paint.specularColor = {0.3f, 0.3f, 0.3f};

    vrml.beginNode("Transform", "Cube01");
    vrml.field("translation", VrmlVec3{0.0f, 0.0f, 0.0f});
    vrml.beginChildren();
    vrml.beginNode("Shape");
    vrml.beginNodeField("appearance", "Appearance");
    // CubePaint and CubeMesh are defined here on Cube01 and referenced by name from Cube02. VRML
    // needs each definition to come before its use, so this order must stay.
    vrml.material(paint, "CubePaint");
    vrml.imageTexture("samplechecker.jpg");
    vrml.endNode();
    vrml.indexedFaceSet(cubeMesh(), "CubeMesh");
    vrml.endNode();
    vrml.endChildren();
    vrml.endNode();

    vrml.beginNode("Transform", "Cube02");
    vrml.field("translation", VrmlVec3{3.0f, 0.0f, -1.0f});
    // Cube02 shows the same mesh at half size, 3 units to the right and 1 unit back.
    vrml.field("scale", VrmlVec3{0.5f, 0.5f, 0.5f});
    vrml.beginChildren();
    vrml.beginNode("Shape");
    vrml.beginNodeField("appearance", "Appearance");
    vrml.use("material", "CubePaint");
    vrml.endNode();
    vrml.use("geometry", "CubeMesh");
    vrml.endNode();
    vrml.endChildren();
    vrml.endNode();

    VrmlMaterialDesc glow;
    glow.diffuseColor = {0.2f, 0.5f, 0.9f};
    glow.emissiveColor = {0.1f, 0.2f, 0.4f};
    vrml.beginNode("Transform", "Ball");
    // The ball sits at x = -3, matching every Bob key's x, so the animation moves it only in y.
    vrml.field("translation", VrmlVec3{-3.0f, 0.0f, 0.0f});
    vrml.beginChildren();
    vrml.beginNode("Shape");
    vrml.beginNodeField("appearance", "Appearance");
    vrml.material(glow, "BallPaint");
    vrml.endNode();
    // The ball is a Sphere primitive of radius 0.8 rather than a face mesh like the cubes.
    vrml.sphere(0.8f);
    vrml.endNode();
    vrml.endChildren();
    vrml.endNode();

    vrml.timeSensor("Timer", 4.0f, true);
    vrml.orientationInterpolator("Spin", {0.0f, 0.5f, 1.0f},
                                 {{0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 3.141593f}, {0.0f, 1.0f, 0.0f, 6.283185f}});
    // Keys at quarter steps go centre, up 1, centre, down 1, centre. One timer loop is thus one
    // full up-and-down swing that ends where it began.
    vrml.positionInterpolator("Bob", {0.0f, 0.25f, 0.5f, 0.75f, 1.0f},
                              {{-3.0f, 0.0f, 0.0f}, {-3.0f, 1.0f, 0.0f}, {-3.0f, 0.0f, 0.0f}, {-3.0f, -1.0f, 0.0f}, {-3.0f, 0.0f, 0.0f}});
    vrml.route("Timer.fraction_changed", "Spin.set_fraction");
    vrml.route("Spin.value_changed", "Cube01.set_rotation");
    vrml.route("Timer.fraction_changed", "Bob.set_fraction");
    vrml.route("Bob.value_changed", "Ball.set_translation");
    return vrml.text();
}

bool writeSampleScene(const AssetEntry&, AssetWriter& out)
{
    // The entry is not read, so every entry gets the same scene.
    return out.writeText(sampleSceneText());
}
