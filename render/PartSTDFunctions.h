#pragma once

#include "render/EngineObject.h"

class Renderer;

// Common base of main parts and their sections: rendering, updating and the five queries
// that give sections and effects the current input state. The queries here are stubs that
// log and return nothing; main parts answer them, sections forward them to their owner.
class PartSTDFunctions : public EngineObject {
public:
    PartSTDFunctions() = default;
    ~PartSTDFunctions() override;

    virtual int getCurrentNote();
    virtual int getNote(int index);
    virtual float getFader(int index);
    virtual float getFloatValue();
    virtual Renderer* getRenderer();
};
