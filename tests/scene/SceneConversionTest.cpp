/*
 * Checks that the scene conversion matrix shrinks points tenfold and negates z, and that the
 * getter returns the global matrix itself rather than a copy.
 */
#include "core/Vector.h"
#include "scene/SceneConversion.h"

#include <gtest/gtest.h>

// Points shrink tenfold and z changes sign; directions keep no translation.
TEST(SceneConversion, PointBecomesATenthWithZMirrored)
{
    // For example, (10,20,30) becomes (1,2,-3); the origin stays fixed, which shows the matrix has
    // no translation.
    struct Case {
        Vector in, out;
    } cases[] = {
        {{10.0f, 20.0f, 30.0f}, {1.0f, 2.0f, -3.0f}},
        {{-5.0f, 0.0f, -40.0f}, {-0.5f, 0.0f, 4.0f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        Vector v = c.in;
        v.transformPoint(getSceneConversionMatrix());
        EXPECT_FLOAT_EQ(v.x, c.out.x);
        EXPECT_FLOAT_EQ(v.y, c.out.y);
        EXPECT_FLOAT_EQ(v.z, c.out.z);
    }
    EXPECT_EQ(&getSceneConversionMatrix(), &sceneConversionMatrix);
}
