#pragma once

class MainPart;
class Renderer;

// The effect test bench (mode 5), made for the composition root, which registers it and needs
// nothing more of it.
MainPart* createTestMode(Renderer* renderer);
