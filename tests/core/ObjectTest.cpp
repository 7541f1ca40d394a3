/*
 * Tests the reference counting that SmartPtr keeps on Object, and the log lines Object's default
 * serialize and import leave. Each Tracked object adds one to a caller's counter when destroyed,
 * so a test can see it die exactly once, when its last pointer lets go.
 */
#include "core/Array.h"
#include "core/Object.h"
#include "core/SmartPtr.h"

#include "tests/support/DebugCapture.h"

#include <gtest/gtest.h>

namespace {
// Counts its own destructions so a double delete or a missing one shows.
struct Tracked : Object {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    int* deaths;
};
} // namespace

TEST(ObjectTest, DefaultRecordsOnlyLog)
{
    DebugCapture capture;
    Object object;
    object.serialize(nullptr);
    object.import(nullptr);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Object::serialize - called but not implemented",
                                                         "Object::import - called but not implemented"}));
    // An Object that no SmartPtr holds keeps a count of 0.
    EXPECT_EQ(object.getRefCount(), 0);
}

TEST(SmartPtrTest, SelfAssignmentKeepsCountAndObject)
{
    int deaths = 0;
    Tracked* raw = new Tracked(&deaths);
    SmartPtr<Tracked> p(raw);
    EXPECT_EQ(raw->getRefCount(), 1);
    // Reassigning the object already held, as a raw pointer and then through an alias, must leave
    // the count at 1 and the object alive.
    p = raw;
    const SmartPtr<Tracked>& alias = p;
    p = alias;
    EXPECT_EQ(raw->getRefCount(), 1);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(p.get(), raw);
    EXPECT_TRUE(p != nullptr);
    EXPECT_TRUE(SmartPtr<Tracked>() == nullptr);
}

TEST(SmartPtrTest, LastReleaseDeletesExactlyOnce)
{
    int deaths = 0;
    {
        SmartPtr<Tracked> a(new Tracked(&deaths));
        SmartPtr<Tracked> b(a);
        EXPECT_EQ(a->getRefCount(), 2);
        a = nullptr;
        EXPECT_EQ(deaths, 0);
        // Only b and base hold it now; base keeps it alive until the scope ends.
        SmartPtr<Object> base(b); // a pointer to the base counts too
        b = nullptr;
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(SmartPtrTest, ShrinkingAnArrayReleasesAtOnce)
{
    int deaths = 0;
    Array<SmartPtr<Tracked>> array;
    for (int i = 0; i < 10; ++i) // crosses two growths, which must not touch the counts
        array.add(SmartPtr<Tracked>(new Tracked(&deaths)));
    EXPECT_EQ(deaths, 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(array[i]->getRefCount(), 1);
    // Shrinking from 10 to 4 destroys the six dropped elements at once, so deaths reaches 6.
    array.setSize(4);
    EXPECT_EQ(deaths, 6);
    array.clear();
    EXPECT_EQ(deaths, 10);
}
