#pragma once

#include <cstdint>

class Color;
class Frustum;
class Matrix;
class Quaternion;

// One request a caller made of the Renderer, as its observer sees it while the call runs. The
// pointers are valid only during the notification; an observer copies what it keeps. Work the
// Renderer does on its own behalf (the scene start's unbinding and state reset, the deferred
// draws at the scene's end) is not reported.
struct RendererRequest {
    enum Kind {
        RENDER_STATE,         // index: the engine state; value; refused when locked
        TEXTURE_STATE,        // stage; index: the stage state; value; refused when locked
        RESET_TEXTURE_STATES, // the default stage states of all stages requested
        SET_TEXTURE,          // stage; object: the RenderTexture (null unbinds); refused when locked
        GET_TARGET,           // object: the RenderTarget wrapper handed out
        SET_TARGET,           // object: the RenderTarget
        BEGIN_SCENE,
        END_SCENE,
        CLEAR,                // value: the engine's clear flags; color; depth
        OBJECT_TRANSFORM,     // index: the world matrix; matrix as given
        VIEW_TRANSFORM,       // matrix: the camera
        FRUSTUM,              // frustum
        TEXTURE_TRANSFORM,    // stage; matrix
        CLIP_PLANE,           // index; plane
        STATE_CHANGEABLE,     // index: state or lock flag; value 1 unlocks, 0 locks
        DEFER_MODE,           // value; refused when locked
        MIRROR,               // value 1 on, 0 off
        CREATE,               // index: what (Created); object: the new resource
        DRAW_TRIANGLES,       // object: the vertex buffer; index: first triangle; value: count
                              // (-1 to the end); deferred when kept for the scene's end
        DRAW_LINES,           // object: the vertex buffer; index: first line; value: count
        DRAW_DEFERRED,
        LIGHT,                // index: the light slot; value 1 taken (switched on), 0 freed
        LIGHTS,               // value 1 enableLights, 0 disableLights
        PIXEL_SHADER,         // value: the handle set (0: none)
        PIXEL_SHADER_CONSTANT, // index: the first register; value: the register count
        KIND_COUNT
    };
    enum Created {
        VERTEX_BUFFER,
        INDEX_BUFFER,
        RENDER_TARGET,
        DEPTH_TARGET,
        TEXTURE,
        SPHERE_TEXTURE,
        CUBE_TEXTURE,
        DOT3_TEXTURE,
        UV_BUMP_TEXTURE
    };

    RendererRequest(Kind kind, int index = 0, std::uint32_t value = 0) : kind(kind), index(index), value(value) {}

    Kind kind;
    int index;
    std::uint32_t value;
    int stage = -1;
    bool refused = false;
    bool deferred = false;
    const void* object = nullptr;
    const Matrix* matrix = nullptr;
    const Frustum* frustum = nullptr;
    const Color* color = nullptr;
    const Quaternion* plane = nullptr;
    float depth = 0.0f;
};
