#pragma once

class MainPart;
class Renderer;

// The presentation (mode 6), made for the composition root, which registers it and needs nothing
// more of it.
MainPart* createDemo2(Renderer* renderer);
