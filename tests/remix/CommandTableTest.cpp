/*
 * Checks the remix command table against a fixed list: each of the kRemixCommandCount rows must
 * carry its expected name and fill exactly the expected handler columns, and a row with a null
 * name and no handlers must follow them. It then checks which rows share one handler function
 * between columns. It also checks that findCommandRow returns the first row whose name matches
 * exactly, and that findAliasRow maps the five other names to their rows and returns null for
 * anything else. columnsOf and expectedColumns turn a row into a short letter code, so one string
 * comparison covers all four columns.
 */
#include "remix/RemixCommandTable.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <set>
#include <string>

namespace {

// Which handler columns each row fills: S start, U update, E end, F frame.
std::string columnsOf(const RemixCommandEntry& row)
{
    // Letters are appended in the fixed order S, U, E, F, so a row with start, end and frame gives
    // "SEF", the same spelling expectedColumns returns.
    std::string c;
    c += row.onStart ? "S" : "";
    c += row.onUpdate ? "U" : "";
    c += row.onEnd ? "E" : "";
    c += row.onFrame ? "F" : "";
    return c;
}

std::string expectedColumns(int row)
{
    // The two sets and the rows 12 and 26 are disjoint, so the order of the checks does not change
    // the result; every row in none of them, such as 28 and 31 to 94, is update-only and gives
    // "U".
    static const std::set<int> startUpdateEnd = {0, 1, 2, 3, 4, 5, 11, 13, 14, 19, 20, 22, 23, 25};
    static const std::set<int> startEndFrame = {6, 7, 8, 9, 10, 15, 16, 17, 18, 21, 24, 27, 29, 30};
    if (startUpdateEnd.count(row))
        return "SUE";
    if (startEndFrame.count(row))
        return "SEF";
    if (row == 12)
        return "SU";
    if (row == 26)
        return "EF";
    return "U";
}

} // namespace

TEST(CommandTable, NamedRowsInOrderThenTheNullRow)
{
    const char* const names[] = {
        "setKey", "faderTp", "enableEffect", "displayScene", "updateScene", "setDisplayMatrix", "setMatrixIdentity",
        "setMatrixZero", "setMatrixFromScene", "setMatrixFromSceneCamera", "disableMatrixElement", "setTimeScale",
        "setStartTime", "setCamera", "setEffectCamera", "setAddMatrix", "setEffectObjectTransform", "enableGlow",
        "setNearFar", "animateFov", "animateGlow", "enableFog", "animateFogColor", "animateFogNearFar",
        "disableFogForScene", "animateFogNearFar", "ISetImageNr", "ISetEnabled", "IAnimateTransparency", "ISetInFront",
        "ISetCurTechnique", "IAnimatePosition", "IAnimateSize", "animateSphereFadeInd", "setEffectTime",
        "animateLightIntensity", "setMode2", "enableObjectBlender", "animateOverBlend", "animateOverBlendColor",
        "animateCameraFov", "setLookAtPoint", "setMaxDistance", "setScale", "drawText", "clearOldScreen",
        "animateZoomRot", "animateBias", "setWaterColor", "animateScreenMultiply", "end", "reloadTexture",
        "animateSceneTime", "animateTimeStretch", "animateAlphaCompare", "animateImageAlphaCompare",
        "animateGlow4Times", "animateCyclotronParticleSize", "animateCyclotronParticlesEmitted",
        "setCyclotronLightPosition", "animateCyclotronLightRadius", "animateCyclotronLightColor", "clearCyclotron",
        "animateInstancer", "animateDust", "animateGlowRadius", "sceneZTestOff", "IAnimateXBlur", "ISetRGB",
        "ISetBeforeGlow", "IAnimateRandom", "setIPPTexture", "animateBumpParams", "setDustParams",
        "setSceneWireFrame", "animateWireFrameColor", "animateImageByObject", "enableParticles",
        "setParticleEmitter", "animateParticleEmitterSpeed", "animateParticleEmitterRate", "animateParticleSize",
        "animateParticleColor", "setParticleTexture", "useParticleNewtonField", "animateNewtonConst",
        "usePatricleForceField", "setLightAttenuation", "useParticleAccelField", "animateLightAttenuation",
        "setParticleRenderType", "animateParticleMoveSpeed", "animateSceneFogColorNearFar", "useParticleTwirlField",
        "clearParticles"};
    // The list and the table must be the same length; if a row is added to one but not the other,
    // the test stops here before the loop indexes past the end of the list.
    ASSERT_EQ(std::size(names), std::size_t(kRemixCommandCount));
    for (int i = 0; i < kRemixCommandCount; ++i) {
        // ASSERT ends the test at the first row whose name is null, reporting its index, before
        // the string comparison is reached.
        ASSERT_NE(remixCommandTable[i].name, nullptr) << i;
        EXPECT_STREQ(remixCommandTable[i].name, names[i]) << i;
        EXPECT_EQ(columnsOf(remixCommandTable[i]), expectedColumns(i)) << i << " " << names[i];
    }
    // The table holds kRemixCommandCount + 1 rows; index kRemixCommandCount is the terminator.
    const RemixCommandEntry& last = remixCommandTable[kRemixCommandCount];
    EXPECT_EQ(last.name, nullptr);
    EXPECT_EQ(columnsOf(last), "");
}

TEST(CommandTable, SharedHandlersWhereOneFunctionServesSeveralColumns)
{
    const RemixCommandEntry* t = remixCommandTable;
    // The two rows of "animateFogNearFar" are the same.
    EXPECT_EQ(t[23].onStart, t[25].onStart);
    EXPECT_EQ(t[23].onUpdate, t[25].onUpdate);
    EXPECT_EQ(t[23].onEnd, t[25].onEnd);
    // The router commands share their start and end.
    for (int row = 6; row <= 10; ++row) {
        EXPECT_EQ(t[row].onStart, t[6].onStart) << row;
        // The end is compared with row 6's start, so the starts and ends of rows 6 to 10 are all
        // one function.
        EXPECT_EQ(t[row].onEnd, t[6].onStart) << row;
    }
    // Switches restore the same default at start and end.
    for (int row : {0, 2, 3, 4, 5, 11, 13, 14, 15, 16, 17, 21, 24, 27, 29, 30})
        EXPECT_EQ(t[row].onStart, t[row].onEnd) << row;
    // "setNearFar" keeps its values: end and frame are one function, start another.
    EXPECT_EQ(t[18].onEnd, t[18].onFrame);
    EXPECT_NE(t[18].onStart, t[18].onEnd);
    // Row 26 fills only its end and frame columns, and both are one function.
    EXPECT_EQ(t[26].onEnd, t[26].onFrame);
    // Row 30 is also in the switch loop above (start equals end), so its start, end and frame are
    // all one function.
    EXPECT_EQ(t[30].onStart, t[30].onFrame);
    // Animations have a start, an update and an end of their own.
    for (int row : {1, 19, 20, 22}) {
        // Only start against end is compared here; the update column of these rows is not checked
        // against either.
        EXPECT_NE(t[row].onStart, t[row].onEnd) << row;
    }
}

TEST(CommandTable, FirstMatchWinsAndNamesAreExact)
{
    // Rows 23 and 25 share this name; the search returns row 23, the earlier one.
    EXPECT_EQ(findCommandRow(remixCommandTable, "animateFogNearFar"), &remixCommandTable[23]);
    // The last named row is still found, so the search covers every row up to the terminator.
    EXPECT_EQ(findCommandRow(remixCommandTable, "clearParticles"), &remixCommandTable[94]);
    // The match is case-sensitive and nothing is trimmed: a lowercase k, a trailing blank and the
    // empty name all miss, and "faderTo" exists only as an alias.
    EXPECT_EQ(findCommandRow(remixCommandTable, "setkey"), nullptr);
    EXPECT_EQ(findCommandRow(remixCommandTable, "setKey "), nullptr);
    EXPECT_EQ(findCommandRow(remixCommandTable, ""), nullptr);
    EXPECT_EQ(findCommandRow(remixCommandTable, "faderTo"), nullptr);
}

TEST(CommandTable, TheFiveOtherNamesLeadToTheirRows)
{
    // Each other name paired with the index of the row it must resolve to.
    const struct {
        const char* name;
        int row;
    } aliases[] = {{"faderTo", 1},
                   {"animateSphereFadeIn", 33},
                   {"animateMaxDistance", 42},
                   {"animateScale", 43},
                   {"IAnimateImageAlphaCompare", 55}};
    for (const auto& a : aliases)
        EXPECT_EQ(findAliasRow(remixCommandTable, a.name), &remixCommandTable[a.row]) << a.name;
    // findAliasRow gives null for a row's own name (faderTp, ISetImageNr), for a name not in the
    // table, for the empty string and for a near miss of an alias.
    for (const char* other : {"faderTp", "loadScene", "ISetImageNr", "", "fadeTo"})
        EXPECT_EQ(findAliasRow(remixCommandTable, other), nullptr) << other;
}
