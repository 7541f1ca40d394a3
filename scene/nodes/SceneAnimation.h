#pragma once

class Matrix;
class OneRoute;
struct SceneNodes;

// Animating a scene's nodes: the operations the scene container offers for timers, lights,
// the per-frame update, route binding and the morph key stores. Kept apart from the
// container so that they work on the node lists alone.
//   SceneAnimation.cpp     update, timers, lights, key stores, shadow preparation
//   SceneRouteBinding.cpp  bindRoute
namespace sceneAnimation {

// One frame at scene time t: every timer's now := t, every mesh node marked dirty, then per
// node with a mesh that has triangles: its morph (at its timer's fraction, 0 without one)
// and its bones. Positions, rotations and light values are evaluated when they are read.
void update(SceneNodes& nodes, double t);
// Every timer starts at t and becomes active.
void startTimers(SceneNodes& nodes, double t);
void setTimersLoop(SceneNodes& nodes, bool loop);
// Every light's on flag, then its setAgain.
void setLights(SceneNodes& nodes, bool on);
// The lights again for a scene drawn with m: the scene light matrix is m x the renderer's
// global object transform during the lights' setAgain, identity after.
void reapplyLights(SceneNodes& nodes, const Matrix& m);

// Connects a route's source to its target by the names it carries (the from field is never
// compared). A route that names nothing bindable is ignored.
void bindRoute(SceneNodes& nodes, const OneRoute& route);

// Morphs whose key stores are equal end up sharing the first one; the duplicates' entries
// in the store list become empty.
void shareCoordSources(SceneNodes& nodes);
// Every morph takes the store its index names (an index outside the list: no store).
void attachCoordSources(SceneNodes& nodes);
// Face normals and edge neighbours of every mesh with triangles, for shadow volumes.
void prepareShadowInformation(SceneNodes& nodes);

} // namespace sceneAnimation
