#pragma once

class MainPart;
class Renderer;

// The remix (mode 8), made for the composition root, which registers it and needs nothing more of
// it.
MainPart* createRemix(Renderer* renderer);
