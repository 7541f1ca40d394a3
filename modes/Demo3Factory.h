#pragma once

class MainPart;
class Renderer;

// The tunnel viewer (mode 7), made for the composition root, which registers it and needs nothing
// more of it.
MainPart* createDemo3(Renderer* renderer);
