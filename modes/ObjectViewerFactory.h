#pragma once

class MainPart;
class Renderer;

// The scene viewer (mode 2), made for the composition root, which registers it and needs nothing
// more of it.
MainPart* createObjectViewer(Renderer* renderer);
