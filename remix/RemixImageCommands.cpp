#include "remix/RemixImageCommands.h"

#include "remix/ASCommand.h"

namespace remixImageCommands {

void iSetImageNrApply(ASCommand* command) {}
void iSetEnabledReset(ASCommand* command) {}
void iSetEnabledFrame(ASCommand* command) {}
void iAnimateTransparency(ASCommand* command, float t) {}
void iSetInFrontReset(ASCommand* command) {}
void iSetInFrontFrame(ASCommand* command) {}
void iSetCurTechniqueApply(ASCommand* command) {}
void iAnimatePosition(ASCommand* command, float t) {}
void iAnimateSize(ASCommand* command, float t) {}
void animateImageAlphaCompare(ASCommand* command, float t) {}
void iAnimateXBlur(ASCommand* command, float t) {}
void iSetRGB(ASCommand* command, float t) {}
void iSetBeforeGlow(ASCommand* command, float t) {}
void iAnimateRandom(ASCommand* command, float t) {}
void setIPPTexture(ASCommand* command, float t) {}
void animateImageByObject(ASCommand* command, float t) {}

} // namespace remixImageCommands
