#pragma once

class MainPart;
class Renderer;

// The game (mode 4), made for the composition root, which registers it and needs nothing more of
// it.
MainPart* createGame(Renderer* renderer);
