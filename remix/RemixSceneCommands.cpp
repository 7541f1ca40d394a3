#include "remix/RemixSceneCommands.h"

#include "remix/ASCommand.h"

namespace remixSceneCommands {

void faderStart(ASCommand* command) {}
void faderUpdate(ASCommand* command, float t) {}
void faderEnd(ASCommand* command) {}
void displaySceneReset(ASCommand* command) {}
void displaySceneUpdate(ASCommand* command, float t) {}
void updateSceneReset(ASCommand* command) {}
void updateSceneUpdate(ASCommand* command, float t) {}
void setDisplayMatrixReset(ASCommand* command) {}
void setDisplayMatrixUpdate(ASCommand* command, float t) {}
void routerReset(ASCommand* command) {}
void setMatrixIdentityFrame(ASCommand* command) {}
void setMatrixZeroFrame(ASCommand* command) {}
void setMatrixFromSceneFrame(ASCommand* command) {}
void setMatrixFromSceneCameraFrame(ASCommand* command) {}
void disableMatrixElementFrame(ASCommand* command) {}
void setTimeScaleReset(ASCommand* command) {}
void setTimeScaleUpdate(ASCommand* command, float t) {}
void setStartTimeStart(ASCommand* command) {}
void setStartTimeUpdate(ASCommand* command, float t) {}
void setCameraReset(ASCommand* command) {}
void setCameraUpdate(ASCommand* command, float t) {}
void setAddMatrixReset(ASCommand* command) {}
void setAddMatrixFrame(ASCommand* command) {}
void disableFogForSceneReset(ASCommand* command) {}
void disableFogForSceneFrame(ASCommand* command) {}
void enableObjectBlender(ASCommand* command, float t) {}
void animateCameraFov(ASCommand* command, float t) {}
void setLookAtPoint(ASCommand* command, float t) {}
void drawText(ASCommand* command, float t) {}
void clearOldScreen(ASCommand* command, float t) {}
void reloadTexture(ASCommand* command, float t) {}
void animateSceneTime(ASCommand* command, float t) {}
void animateTimeStretch(ASCommand* command, float t) {}
void animateAlphaCompare(ASCommand* command, float t) {}
void animateInstancer(ASCommand* command, float t) {}
void sceneZTestOff(ASCommand* command, float t) {}
void setSceneWireFrame(ASCommand* command, float t) {}
void animateSceneFogColorNearFar(ASCommand* command, float t) {}

} // namespace remixSceneCommands
