#pragma once

class Renderer;

// The viewer modes' screenshot: the current target scaled to 512 x 512 and saved as
// "screenShot.jpg" in the current directory at JPEG quality 25, replacing the last one.
void saveScreenShot(Renderer* renderer);
