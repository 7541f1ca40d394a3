/*
 * Binds each remix script command name to up to four handlers in a compile-time table ended by a
 * null row. It also maps five other names onto rows of that table. findCommandRow finds a row by
 * exact name, and findAliasRow finds the row an alias stands for. The handlers come from the
 * image, look, particle and scene command namespaces, so all four headers are included here.
 * kRemixCommandCount follows from the table's size, and the static_asserts in
 * RemixCommandTable.cpp stop the build if the null row is missing or not last.
 */
#pragma once

#include "remix/ASCommand.h"
#include "remix/RemixImageCommands.h"
#include "remix/RemixLookCommands.h"
#include "remix/RemixParticleCommands.h"
#include "remix/RemixSceneCommands.h"

#include <iterator>

// One row of the command table: a command name and the handlers it is bound to (any may be
// null). A row whose name is null ends a table.
struct RemixCommandEntry {
    // Compared with strcmp, so it must match the script's spelling exactly, case included; names
    // such as "faderTp" or "usePatricleForceField" are matched as written, and other spellings
    // reach a row only through remixCommandAliases. Null only in the ending row, which the
    // compile-time check enforces.
    const char* name;
    // The start handler. Many of rows 0 to 27 bind one Reset handler both here and to onEnd, so
    // starting and ending a command run the same code. Rows 26, 28 and 31 to 94 leave it null,
    // while 1, 12, 18, 19, 20, 22, 23 and 25 have a start handler of their own.
    ASStartHandler onStart;
    // The update handler. In this table each row has exactly one of onUpdate and onFrame: rows 6
    // to 10, 15 to 18, 21, 24, 26, 27, 29 and 30 use onFrame, and every other row uses this. Rows
    // 28 and 31 to 94 bind only this handler; RemixCommandArgs::inWindow describes how such
    // update-only commands treat t at 0 and 1.
    ASUpdateHandler onUpdate;
    // The end handler. Row 12, "setStartTime", has none, and neither do the update-only rows. Rows
    // 18, 26 and 30 bind the same Apply handler here and to onFrame, and rows 0 to 27 with a Reset
    // handler bind it here as well as to onStart.
    ASEndHandler onEnd;
    // Set exactly on the rows whose onUpdate is null, taking its place. The five matrix-router
    // rows 6 to 10 share routerReset for start and end and differ only in this handler.
    ASFrameHandler onFrame;
};

// The command names of the remix mode and their handlers, followed by the null row.
// "animateFogNearFar" stands twice (rows 23 and 25, the same handlers); the first match wins.
// A new command is one row above the null row; the count follows the table.
// Columns: name, start, update, end, frame.
inline constexpr RemixCommandEntry remixCommandTable[] = {
    /*  0 */ {"setKey", remixLookCommands::setKeyReset, remixLookCommands::setKeyUpdate, remixLookCommands::setKeyReset, nullptr},
    /*  1 */ {"faderTp", remixSceneCommands::faderStart, remixSceneCommands::faderUpdate, remixSceneCommands::faderEnd, nullptr},
    /*  2 */ {"enableEffect", remixLookCommands::enableEffectReset, remixLookCommands::enableEffectUpdate, remixLookCommands::enableEffectReset, nullptr},
    /*  3 */ {"displayScene", remixSceneCommands::displaySceneReset, remixSceneCommands::displaySceneUpdate, remixSceneCommands::displaySceneReset, nullptr},
    /*  4 */ {"updateScene", remixSceneCommands::updateSceneReset, remixSceneCommands::updateSceneUpdate, remixSceneCommands::updateSceneReset, nullptr},
    /*  5 */ {"setDisplayMatrix", remixSceneCommands::setDisplayMatrixReset, remixSceneCommands::setDisplayMatrixUpdate, remixSceneCommands::setDisplayMatrixReset, nullptr},
    /*  6 */ {"setMatrixIdentity", remixSceneCommands::routerReset, nullptr, remixSceneCommands::routerReset, remixSceneCommands::setMatrixIdentityFrame},
    /*  7 */ {"setMatrixZero", remixSceneCommands::routerReset, nullptr, remixSceneCommands::routerReset, remixSceneCommands::setMatrixZeroFrame},
    /*  8 */ {"setMatrixFromScene", remixSceneCommands::routerReset, nullptr, remixSceneCommands::routerReset, remixSceneCommands::setMatrixFromSceneFrame},
    /*  9 */ {"setMatrixFromSceneCamera", remixSceneCommands::routerReset, nullptr, remixSceneCommands::routerReset, remixSceneCommands::setMatrixFromSceneCameraFrame},
    /* 10 */ {"disableMatrixElement", remixSceneCommands::routerReset, nullptr, remixSceneCommands::routerReset, remixSceneCommands::disableMatrixElementFrame},
    /* 11 */ {"setTimeScale", remixSceneCommands::setTimeScaleReset, remixSceneCommands::setTimeScaleUpdate, remixSceneCommands::setTimeScaleReset, nullptr},
    /* 12 */ {"setStartTime", remixSceneCommands::setStartTimeStart, remixSceneCommands::setStartTimeUpdate, nullptr, nullptr},
    /* 13 */ {"setCamera", remixSceneCommands::setCameraReset, remixSceneCommands::setCameraUpdate, remixSceneCommands::setCameraReset, nullptr},
    /* 14 */ {"setEffectCamera", remixLookCommands::setEffectCameraReset, remixLookCommands::setEffectCameraUpdate, remixLookCommands::setEffectCameraReset, nullptr},
    /* 15 */ {"setAddMatrix", remixSceneCommands::setAddMatrixReset, nullptr, remixSceneCommands::setAddMatrixReset, remixSceneCommands::setAddMatrixFrame},
    /* 16 */ {"setEffectObjectTransform", remixLookCommands::setEffectObjectTransformReset, nullptr, remixLookCommands::setEffectObjectTransformReset, remixLookCommands::setEffectObjectTransformFrame},
    /* 17 */ {"enableGlow", remixLookCommands::enableGlowReset, nullptr, remixLookCommands::enableGlowReset, remixLookCommands::enableGlowFrame},
    /* 18 */ {"setNearFar", remixLookCommands::setNearFarStart, nullptr, remixLookCommands::setNearFarApply, remixLookCommands::setNearFarApply},
    /* 19 */ {"animateFov", remixLookCommands::animateFovStart, remixLookCommands::animateFovUpdate, remixLookCommands::animateFovEnd, nullptr},
    /* 20 */ {"animateGlow", remixLookCommands::animateGlowStart, remixLookCommands::animateGlowUpdate, remixLookCommands::animateGlowEnd, nullptr},
    /* 21 */ {"enableFog", remixLookCommands::enableFogReset, nullptr, remixLookCommands::enableFogReset, remixLookCommands::enableFogFrame},
    /* 22 */ {"animateFogColor", remixLookCommands::animateFogColorStart, remixLookCommands::animateFogColorUpdate, remixLookCommands::animateFogColorEnd, nullptr},
    /* 23 */ {"animateFogNearFar", remixLookCommands::animateFogNearFarStart, remixLookCommands::animateFogNearFarUpdate, remixLookCommands::animateFogNearFarEnd, nullptr},
    /* 24 */ {"disableFogForScene", remixSceneCommands::disableFogForSceneReset, nullptr, remixSceneCommands::disableFogForSceneReset, remixSceneCommands::disableFogForSceneFrame},
    /* 25 */ {"animateFogNearFar", remixLookCommands::animateFogNearFarStart, remixLookCommands::animateFogNearFarUpdate, remixLookCommands::animateFogNearFarEnd, nullptr},
    /* 26 */ {"ISetImageNr", nullptr, nullptr, remixImageCommands::iSetImageNrApply, remixImageCommands::iSetImageNrApply},
    /* 27 */ {"ISetEnabled", remixImageCommands::iSetEnabledReset, nullptr, remixImageCommands::iSetEnabledReset, remixImageCommands::iSetEnabledFrame},
    /* 28 */ {"IAnimateTransparency", nullptr, remixImageCommands::iAnimateTransparency, nullptr, nullptr},
    /* 29 */ {"ISetInFront", remixImageCommands::iSetInFrontReset, nullptr, remixImageCommands::iSetInFrontReset, remixImageCommands::iSetInFrontFrame},
    /* 30 */ {"ISetCurTechnique", remixImageCommands::iSetCurTechniqueApply, nullptr, remixImageCommands::iSetCurTechniqueApply, remixImageCommands::iSetCurTechniqueApply},
    /* 31 */ {"IAnimatePosition", nullptr, remixImageCommands::iAnimatePosition, nullptr, nullptr},
    /* 32 */ {"IAnimateSize", nullptr, remixImageCommands::iAnimateSize, nullptr, nullptr},
    /* 33 */ {"animateSphereFadeInd", nullptr, remixLookCommands::animateSphereFadeInd, nullptr, nullptr},
    /* 34 */ {"setEffectTime", nullptr, remixLookCommands::setEffectTime, nullptr, nullptr},
    /* 35 */ {"animateLightIntensity", nullptr, remixParticleCommands::animateLightIntensity, nullptr, nullptr},
    /* 36 */ {"setMode2", nullptr, remixLookCommands::setMode2, nullptr, nullptr},
    /* 37 */ {"enableObjectBlender", nullptr, remixSceneCommands::enableObjectBlender, nullptr, nullptr},
    /* 38 */ {"animateOverBlend", nullptr, remixLookCommands::animateOverBlend, nullptr, nullptr},
    /* 39 */ {"animateOverBlendColor", nullptr, remixLookCommands::animateOverBlendColor, nullptr, nullptr},
    /* 40 */ {"animateCameraFov", nullptr, remixSceneCommands::animateCameraFov, nullptr, nullptr},
    /* 41 */ {"setLookAtPoint", nullptr, remixSceneCommands::setLookAtPoint, nullptr, nullptr},
    /* 42 */ {"setMaxDistance", nullptr, remixLookCommands::setMaxDistance, nullptr, nullptr},
    /* 43 */ {"setScale", nullptr, remixLookCommands::setScale, nullptr, nullptr},
    /* 44 */ {"drawText", nullptr, remixSceneCommands::drawText, nullptr, nullptr},
    /* 45 */ {"clearOldScreen", nullptr, remixSceneCommands::clearOldScreen, nullptr, nullptr},
    /* 46 */ {"animateZoomRot", nullptr, remixLookCommands::animateZoomRot, nullptr, nullptr},
    /* 47 */ {"animateBias", nullptr, remixLookCommands::animateBias, nullptr, nullptr},
    /* 48 */ {"setWaterColor", nullptr, remixLookCommands::setWaterColor, nullptr, nullptr},
    /* 49 */ {"animateScreenMultiply", nullptr, remixLookCommands::animateScreenMultiply, nullptr, nullptr},
    /* 50 */ {"end", nullptr, remixLookCommands::endPerformance, nullptr, nullptr},
    /* 51 */ {"reloadTexture", nullptr, remixSceneCommands::reloadTexture, nullptr, nullptr},
    /* 52 */ {"animateSceneTime", nullptr, remixSceneCommands::animateSceneTime, nullptr, nullptr},
    /* 53 */ {"animateTimeStretch", nullptr, remixSceneCommands::animateTimeStretch, nullptr, nullptr},
    /* 54 */ {"animateAlphaCompare", nullptr, remixSceneCommands::animateAlphaCompare, nullptr, nullptr},
    /* 55 */ {"animateImageAlphaCompare", nullptr, remixImageCommands::animateImageAlphaCompare, nullptr, nullptr},
    /* 56 */ {"animateGlow4Times", nullptr, remixLookCommands::animateGlow4Times, nullptr, nullptr},
    /* 57 */ {"animateCyclotronParticleSize", nullptr, remixLookCommands::animateCyclotronParticleSize, nullptr, nullptr},
    /* 58 */ {"animateCyclotronParticlesEmitted", nullptr, remixLookCommands::animateCyclotronParticlesEmitted, nullptr, nullptr},
    /* 59 */ {"setCyclotronLightPosition", nullptr, remixLookCommands::setCyclotronLightPosition, nullptr, nullptr},
    /* 60 */ {"animateCyclotronLightRadius", nullptr, remixLookCommands::animateCyclotronLightRadius, nullptr, nullptr},
    /* 61 */ {"animateCyclotronLightColor", nullptr, remixLookCommands::animateCyclotronLightColor, nullptr, nullptr},
    /* 62 */ {"clearCyclotron", nullptr, remixLookCommands::clearCyclotron, nullptr, nullptr},
    /* 63 */ {"animateInstancer", nullptr, remixSceneCommands::animateInstancer, nullptr, nullptr},
    /* 64 */ {"animateDust", nullptr, remixLookCommands::animateDust, nullptr, nullptr},
    /* 65 */ {"animateGlowRadius", nullptr, remixLookCommands::animateGlowRadius, nullptr, nullptr},
    /* 66 */ {"sceneZTestOff", nullptr, remixSceneCommands::sceneZTestOff, nullptr, nullptr},
    /* 67 */ {"IAnimateXBlur", nullptr, remixImageCommands::iAnimateXBlur, nullptr, nullptr},
    /* 68 */ {"ISetRGB", nullptr, remixImageCommands::iSetRGB, nullptr, nullptr},
    /* 69 */ {"ISetBeforeGlow", nullptr, remixImageCommands::iSetBeforeGlow, nullptr, nullptr},
    /* 70 */ {"IAnimateRandom", nullptr, remixImageCommands::iAnimateRandom, nullptr, nullptr},
    /* 71 */ {"setIPPTexture", nullptr, remixImageCommands::setIPPTexture, nullptr, nullptr},
    /* 72 */ {"animateBumpParams", nullptr, remixLookCommands::animateBumpParams, nullptr, nullptr},
    /* 73 */ {"setDustParams", nullptr, remixLookCommands::setDustParams, nullptr, nullptr},
    /* 74 */ {"setSceneWireFrame", nullptr, remixSceneCommands::setSceneWireFrame, nullptr, nullptr},
    /* 75 */ {"animateWireFrameColor", nullptr, remixLookCommands::animateWireFrameColor, nullptr, nullptr},
    /* 76 */ {"animateImageByObject", nullptr, remixImageCommands::animateImageByObject, nullptr, nullptr},
    /* 77 */ {"enableParticles", nullptr, remixParticleCommands::enableParticles, nullptr, nullptr},
    /* 78 */ {"setParticleEmitter", nullptr, remixParticleCommands::setParticleEmitter, nullptr, nullptr},
    /* 79 */ {"animateParticleEmitterSpeed", nullptr, remixParticleCommands::animateParticleEmitterSpeed, nullptr, nullptr},
    /* 80 */ {"animateParticleEmitterRate", nullptr, remixParticleCommands::animateParticleEmitterRate, nullptr, nullptr},
    /* 81 */ {"animateParticleSize", nullptr, remixParticleCommands::animateParticleSize, nullptr, nullptr},
    /* 82 */ {"animateParticleColor", nullptr, remixParticleCommands::animateParticleColor, nullptr, nullptr},
    /* 83 */ {"setParticleTexture", nullptr, remixParticleCommands::setParticleTexture, nullptr, nullptr},
    /* 84 */ {"useParticleNewtonField", nullptr, remixParticleCommands::useParticleNewtonField, nullptr, nullptr},
    /* 85 */ {"animateNewtonConst", nullptr, remixParticleCommands::animateNewtonConst, nullptr, nullptr},
    /* 86 */ {"usePatricleForceField", nullptr, remixParticleCommands::usePatricleForceField, nullptr, nullptr},
    /* 87 */ {"setLightAttenuation", nullptr, remixParticleCommands::setLightAttenuation, nullptr, nullptr},
    /* 88 */ {"useParticleAccelField", nullptr, remixParticleCommands::useParticleAccelField, nullptr, nullptr},
    /* 89 */ {"animateLightAttenuation", nullptr, remixParticleCommands::animateLightAttenuation, nullptr, nullptr},
    /* 90 */ {"setParticleRenderType", nullptr, remixParticleCommands::setParticleRenderType, nullptr, nullptr},
    /* 91 */ {"animateParticleMoveSpeed", nullptr, remixParticleCommands::animateParticleMoveSpeed, nullptr, nullptr},
    /* 92 */ {"animateSceneFogColorNearFar", nullptr, remixSceneCommands::animateSceneFogColorNearFar, nullptr, nullptr},
    /* 93 */ {"useParticleTwirlField", nullptr, remixParticleCommands::useParticleTwirlField, nullptr, nullptr},
    /* 94 */ {"clearParticles", nullptr, remixParticleCommands::clearParticles, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The named rows, the null row not counted.
inline constexpr int kRemixCommandCount = int(std::size(remixCommandTable)) - 1;

// The first row of a table (ended by its null row) named exactly name; null when none is.
const RemixCommandEntry* findCommandRow(const RemixCommandEntry* table, const char* name);

// Five names scripts use that have no row of their own, each another name of one row, which
// the dispatch runs in its place: "faderTo", "animateSphereFadeIn", "animateMaxDistance",
// "animateScale", "IAnimateImageAlphaCompare". Binding does not know them, so they are
// reported as unknown names when a script is bound.
struct RemixCommandAlias {
    // The spelling a script writes, matched exactly against the script's command name by
    // findAliasRow.
    const char* name;
    // Must be the name of a row of remixCommandTable, which a static_assert checks; for example,
    // "animateMaxDistance" names row 42, "setMaxDistance".
    const char* rowName;
};
// Sizes the alias array. More initializers than this fail to compile. Raising it without a new
// entry leaves null-named entries, which the compile-time alias check cannot read, so the build
// stops.
constexpr int kRemixCommandAliasCount = 5;
// Defined constexpr in RemixCommandTable.cpp; other files see only this declaration, so they
// cannot read its entries at compile time.
extern const RemixCommandAlias remixCommandAliases[kRemixCommandAliasCount];

// The row of table that an alias stands for; null for any other name.
const RemixCommandEntry* findAliasRow(const RemixCommandEntry* table, const char* name);
