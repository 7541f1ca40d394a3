#pragma once

#include "render/PartSTDFunctions.h"

class MainPart;

// A section of a main part. Its queries are the owner's: sections and their effects see the
// same notes, faders and renderer as the mode that holds them.
class Part : public PartSTDFunctions {
public:
    // owner: the main part this section belongs to (not owned).
    explicit Part(MainPart* owner);
    ~Part() override;

    int getCurrentNote() override;
    int getNote(int index) override;
    float getFader(int index) override;
    float getFloatValue() override;
    Renderer* getRenderer() override;

    MainPart* getOwner() const { return owner; }

protected:
    MainPart* owner;
};
