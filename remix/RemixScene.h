#pragma once

#include "core/Color.h"
#include "core/Matrix.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "scene/MeshContainer.h"

#include <cstdint>

// One scene the remix script loaded, with everything its commands set on it: shown and
// running, its own clock, camera, fog, alpha test, wire frame and its time echoes.
class RemixScene : public Object {
public:
    RemixScene() = default;
    ~RemixScene() override;

    // Null when the scene could not be loaded.
    SmartPtr<MeshContainer> scene;
    bool visible = false;
    // The scene clock advances while set.
    bool running = false;
    Matrix displayMatrix;
    double time = 0.0;
    double timeScale = 1.0;
    // A matrix router, or -1 for the remix camera.
    std::int32_t camera = -1;
    bool fogDisabled = false;
    // Degrees; 0 keeps the projection.
    float cameraFov = 0.0f;
    // Trailing copies drawn at earlier times.
    std::int32_t timeStretch = 0;
    float timeStretchAmount = 0.0f;
    // Copies placed at the instance points.
    std::int32_t instanceCount = 0;
    float instanceTimeStep = 0.0f;
    std::int32_t instanceRouter = -1;
    bool alphaCompare = false;
    std::int32_t alphaReference = 0;
    bool zTestOff = false;
    bool wireFrame = false;
    bool ownFog = false;
    // The fog end and start.
    float fogFar = 10000.0f;
    float fogNear = 10000.0f;
    Color fogColor{0.0f, 0.0f, 0.0f, 1.0f};
};
