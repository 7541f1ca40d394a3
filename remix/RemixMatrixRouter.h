#pragma once

#include "core/Matrix.h"
#include "core/Object.h"
#include "core/String.h"

#include <cstdint>

class Remix;

// One of the remix's ten matrix slots: a matrix of its own, or the world matrix of a scene
// node, or the matrix of a scene camera, optionally followed by another router's matrix.
// Scenes, cameras and effects of the remix take their matrices from here.
class RemixMatrixRouter : public Object {
public:
    enum Source { OWN_MATRIX = 0, SCENE_NODE = 1, SCENE_CAMERA = 2 };

    RemixMatrixRouter() = default;
    ~RemixMatrixRouter() override;

    // The source's matrix, times the added router's (the own transform first). A chain of
    // added routers is followed for at most as many steps as the owner has routers, so a
    // chain leading back to itself ends. A scene number without a scene, or a name the scene
    // does not hold, gives the identity for that step.
    Matrix getMatrix() const;

    // A Source.
    std::int32_t source = OWN_MATRIX;
    String nodeName;
    Matrix matrix;
    Remix* owner = nullptr;
    // Another router combined in, or -1.
    std::int32_t addRouter = -1;
    // The scene whose node or camera a source of 1 or 2 uses.
    std::int32_t sceneNumber = 0;

private:
    Matrix resolve(int stepsLeft) const;
    Matrix sourceMatrix() const;
};
