#pragma once

#include "core/Array.h"
#include "core/String.h"

class ASCommand;

// The handlers behind the commands on scenes, cameras, the ten matrix routers, scene time,
// the faders and the text lines.
// Each reaches the running Remix through currentRemix and reads its parameters through the
// script's accessors; a row of remixCommandTable binds them to a command name.
// Start, end and frame handlers take the command; update handlers also its progress t.
namespace remixSceneCommands {

// "faderTp"
void faderStart(ASCommand* command);
void faderUpdate(ASCommand* command, float t);
void faderEnd(ASCommand* command);

// "displayScene"
void displaySceneReset(ASCommand* command);
void displaySceneUpdate(ASCommand* command, float t);

// "updateScene"
void updateSceneReset(ASCommand* command);
void updateSceneUpdate(ASCommand* command, float t);

// "setDisplayMatrix"
void setDisplayMatrixReset(ASCommand* command);
void setDisplayMatrixUpdate(ASCommand* command, float t);

// "setMatrixIdentity"
void routerReset(ASCommand* command);
void setMatrixIdentityFrame(ASCommand* command);

// "setMatrixZero"
void setMatrixZeroFrame(ASCommand* command);

// "setMatrixFromScene"
void setMatrixFromSceneFrame(ASCommand* command);

// "setMatrixFromSceneCamera"
void setMatrixFromSceneCameraFrame(ASCommand* command);

// "disableMatrixElement"
void disableMatrixElementFrame(ASCommand* command);

// "setTimeScale"
void setTimeScaleReset(ASCommand* command);
void setTimeScaleUpdate(ASCommand* command, float t);

// "setStartTime"
void setStartTimeStart(ASCommand* command);
void setStartTimeUpdate(ASCommand* command, float t);

// "setCamera"
void setCameraReset(ASCommand* command);
void setCameraUpdate(ASCommand* command, float t);

// "setAddMatrix"
void setAddMatrixReset(ASCommand* command);
void setAddMatrixFrame(ASCommand* command);

// "disableFogForScene"
void disableFogForSceneReset(ASCommand* command);
void disableFogForSceneFrame(ASCommand* command);

// "enableObjectBlender"
void enableObjectBlender(ASCommand* command, float t);

// "animateCameraFov"
void animateCameraFov(ASCommand* command, float t);

// "setLookAtPoint"
void setLookAtPoint(ASCommand* command, float t);

// "drawText"
void drawText(ASCommand* command, float t);
// Appends the lines of a text command to lines: byte 0xA7 ends a line, "_" is a blank; the
// line after the last break is appended too, empty or not.
void splitTextLines(const String& text, Array<String>& lines);

// "clearOldScreen"
void clearOldScreen(ASCommand* command, float t);

// "reloadTexture"
void reloadTexture(ASCommand* command, float t);

// "animateSceneTime"
void animateSceneTime(ASCommand* command, float t);

// "animateTimeStretch"
void animateTimeStretch(ASCommand* command, float t);

// "animateAlphaCompare"
void animateAlphaCompare(ASCommand* command, float t);

// "animateInstancer"
void animateInstancer(ASCommand* command, float t);

// "sceneZTestOff"
void sceneZTestOff(ASCommand* command, float t);

// "setSceneWireFrame"
void setSceneWireFrame(ASCommand* command, float t);

// "animateSceneFogColorNearFar"
void animateSceneFogColorNearFar(ASCommand* command, float t);

} // namespace remixSceneCommands
