#pragma once

class MainPart;
class Renderer;

// The production (mode 1), made for the composition root, which registers it and needs nothing
// more of it.
MainPart* createCube(Renderer* renderer);
