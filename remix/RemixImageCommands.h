#pragma once

class ASCommand;

// The handlers behind the commands on the image layers.
// Each reaches the running Remix through currentRemix and reads its parameters through the
// script's accessors; a row of remixCommandTable binds them to a command name.
// Start, end and frame handlers take the command; update handlers also its progress t.
namespace remixImageCommands {

// "ISetImageNr"
void iSetImageNrApply(ASCommand* command);

// "ISetEnabled"
void iSetEnabledReset(ASCommand* command);
void iSetEnabledFrame(ASCommand* command);

// "IAnimateTransparency"
void iAnimateTransparency(ASCommand* command, float t);

// "ISetInFront"
void iSetInFrontReset(ASCommand* command);
void iSetInFrontFrame(ASCommand* command);

// "ISetCurTechnique"
void iSetCurTechniqueApply(ASCommand* command);

// "IAnimatePosition"
void iAnimatePosition(ASCommand* command, float t);

// "IAnimateSize"
void iAnimateSize(ASCommand* command, float t);

// "animateImageAlphaCompare"
void animateImageAlphaCompare(ASCommand* command, float t);

// "IAnimateXBlur"
void iAnimateXBlur(ASCommand* command, float t);

// "ISetRGB"
void iSetRGB(ASCommand* command, float t);

// "ISetBeforeGlow"
void iSetBeforeGlow(ASCommand* command, float t);

// "IAnimateRandom"
void iAnimateRandom(ASCommand* command, float t);

// "setIPPTexture"
void setIPPTexture(ASCommand* command, float t);

// "animateImageByObject"
void animateImageByObject(ASCommand* command, float t);

} // namespace remixImageCommands
