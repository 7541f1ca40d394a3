#pragma once

#include <string>

// A scene as common modelling exporters write VRML 97 (triangulated): the header line and a
// comment, WorldInfo, NavigationInfo, Background and Fog (none of them read by the engine),
// lights, a Viewpoint (when asked for), nested DEF'd Transforms, a Shape with Material and
// ImageTexture, an IndexedFaceSet with texCoordIndex and solid FALSE, and a TimeSensor driving
// a PositionInterpolator by ROUTEs. The box (20 units wide) slides along x from 0 to 30 and
// back every 2 seconds; the camera stands 60 units in front of it.
inline std::string exporterSceneText(bool withViewpoint)
{
    std::string text =
        "#VRML V2.0 utf8\n"
        "\n"
        "# Produced by a modelling exporter, version 4\n"
        "# Date: 12 December 2026\n"
        "\n"
        "WorldInfo {\n"
        "  title \"fixture\"\n"
        "  info [ \"written by hand\", \"units: centimetres\" ]\n"
        "}\n"
        "NavigationInfo {\n"
        "  type [ \"EXAMINE\", \"ANY\" ]\n"
        "  headlight FALSE\n"
        "  speed 1\n"
        "}\n"
        "Background {\n"
        "  skyColor [ 0.1 0.1 0.3 ]\n"
        "  groundColor [ 0.2 0.2 0.2 ]\n"
        "}\n"
        "Fog { color 1 1 1 visibilityRange 0 }\n"
        "DEF Sun01 DirectionalLight {\n"
        "  intensity 0.8\n"
        "  ambientIntensity 0\n"
        "  color 1 1 1\n"
        "  direction 0 -0.5 -1\n"
        "}\n"
        "DEF Omni01 PointLight {\n"
        "  intensity 1\n"
        "  color 1 0.9 0.8\n"
        "  location 0 40 40\n"
        "  radius 400\n"
        "  on TRUE\n"
        "}\n";
    if (withViewpoint)
        text +=
            "DEF Camera01 Viewpoint {\n"
            "  position 15 10 60\n"
            "  orientation 1 0 0 -0.15\n"
            "  fieldOfView 0.8\n"
            "  description \"Camera01\"\n"
            "}\n";
    text +=
        "DEF Group01 Transform {\n"
        "  translation 0 0 0\n"
        "  children [\n"
        "    DEF Box01 Transform {\n"
        "      translation 0 0 0\n"
        "      rotation 0 1 0 0.4\n"
        "      scale 1 1 1\n"
        "      children [\n"
        "        Shape {\n"
        "          appearance Appearance {\n"
        "            material Material {\n"
        "              diffuseColor 0.9 0.5 0.2\n"
        "              ambientIntensity 0.5\n"
        "              specularColor 0.3 0.3 0.3\n"
        "              shininess 0.2\n"
        "              transparency 0\n"
        "            }\n"
        "            texture ImageTexture {\n"
        "              url \"samplechecker.jpg\"\n"
        "            }\n"
        "          }\n"
        "          geometry DEF Box01-FACES IndexedFaceSet {\n"
        "            ccw TRUE\n"
        "            solid FALSE\n"
        "            coord DEF Box01-COORD Coordinate { point [\n"
        "              -10 -10 10, 10 -10 10, 10 10 10, -10 10 10,\n"
        "              -10 -10 -10, 10 -10 -10, 10 10 -10, -10 10 -10 ]\n"
        "            }\n"
        "            texCoord DEF Box01-TEXCOORD TextureCoordinate { point [\n"
        "              0 0, 1 0, 1 1, 0 1 ]\n"
        "            }\n"
        "            coordIndex [\n"
        "              0, 1, 2, -1, 2, 3, 0, -1, 5, 4, 7, -1, 7, 6, 5, -1,\n"
        "              1, 5, 6, -1, 6, 2, 1, -1, 4, 0, 3, -1, 3, 7, 4, -1,\n"
        "              3, 2, 6, -1, 6, 7, 3, -1, 4, 5, 1, -1, 1, 0, 4, -1 ]\n"
        "            texCoordIndex [\n"
        "              0, 1, 2, -1, 2, 3, 0, -1, 0, 1, 2, -1, 2, 3, 0, -1,\n"
        "              0, 1, 2, -1, 2, 3, 0, -1, 0, 1, 2, -1, 2, 3, 0, -1,\n"
        "              0, 1, 2, -1, 2, 3, 0, -1, 0, 1, 2, -1, 2, 3, 0, -1 ]\n"
        "          }\n"
        "        }\n"
        "      ]\n"
        "    }\n"
        "  ]\n"
        "}\n"
        "DEF Box01-TIMER TimeSensor { loop TRUE cycleInterval 2 }\n"
        "DEF Box01-POS-INTERP PositionInterpolator {\n"
        "  key [ 0, 0.5, 1 ]\n"
        "  keyValue [ 0 0 0, 30 0 0, 0 0 0 ]\n"
        "}\n"
        "ROUTE Box01-TIMER.fraction_changed TO Box01-POS-INTERP.set_fraction\n"
        "ROUTE Box01-POS-INTERP.value_changed TO Box01.set_translation\n";
    return text;
}
