#pragma once

#include "core/SmartPtr.h"

class Image;
class Renderer;

// The picture last drawn into the renderer's current target, or null when there is no target
// or it cannot be read.
SmartPtr<Image> readCurrentFrame(Renderer* renderer);

// Every mode's screenshot (the application asks for one on each 'A' press): the current
// target scaled to 512 x 512 and saved as "screenShot.jpg" in the current directory at JPEG
// quality 25, replacing the last one. Nothing when the target cannot be read. False when no
// shot was saved; a shot that could not be saved whole has been reported as a fatal error.
bool saveScreenShot(Renderer* renderer);
