/*
 * Supplies logging defaults for every mode callback and keeps the running mode in a file-level
 * pointer shared by setCurrent, getCurrent and the destructor.
 */
#include "render/MainPart.h"

#include "core/Debug.h"

namespace {

// Null until a mode registers; set only by setCurrent and cleared by the destructor of the mode it
// points to.
MainPart* currentMainPart = nullptr;

void notImplemented()
{
    debugLine("MainPart", "function not implemented");
}

} // namespace

MainPart::~MainPart()
{
    // Effects must never reach a mode that is gone.
    if (currentMainPart == this)
        currentMainPart = nullptr;
}

void MainPart::render(EngineObject*, int) { notImplemented(); }
void MainPart::update(double) { notImplemented(); }
void MainPart::screenShot() { notImplemented(); }
void MainPart::onKey(int, bool) { notImplemented(); }
void MainPart::setFader(int, float) { notImplemented(); }
void MainPart::setCurrentNote(int) { notImplemented(); }
void MainPart::setNote(int, int) { notImplemented(); }
void MainPart::onMouseMove(float, float) { notImplemented(); }
void MainPart::onLeftButton(bool) { notImplemented(); }
void MainPart::onMiddleButton(bool) { notImplemented(); }
void MainPart::onRightButton(bool) { notImplemented(); }
void MainPart::setGlow(bool) { notImplemented(); }
void MainPart::init() { notImplemented(); }
void MainPart::precache() { notImplemented(); }

void MainPart::setCurrent(MainPart* part)
{
    // Not checked: null or a second mode simply replaces the current one.
    currentMainPart = part;
}

MainPart* MainPart::getCurrent()
{
    return currentMainPart;
}
