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

    enum { CHAIN_LIMIT = 10 };

    // The source's matrix, times the added router's (the own transform first), and so on
    // along the chain. At most CHAIN_LIMIT added routers are followed, so that a chain
    // leading back to itself ends; such a chain is reported once. A scene number without a
    // scene, or a name the scene does not hold (the look-up reports it), gives the identity
    // for that router.
    Matrix getMatrix() const;
    // What the router commands leave behind: all zero but element [3][3], which is 1.
    static Matrix zeroMatrix();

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
    // This router's own part of the chain.
    Matrix sourceMatrix() const;
    // The router addRouter names, or null when it names none.
    const RemixMatrixRouter* added() const;

    mutable bool chainReported = false;
};
