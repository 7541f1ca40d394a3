#pragma once

#include "platform/win/MessageQueue.h"
#include "scene/vrml/VrmlArray.h"
#include "scene/vrml/VrmlImport.h"
#include "scene/vrml/VrmlSection.h"
#include "tests/support/DebugCapture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

// Parses VRML text given by the test and walks the section tree it gives. Debug lines and
// message boxes are captured; a fatal error's quit message is dropped afterwards.
class VrmlTreeTest : public ::testing::Test {
protected:
    void TearDown() override { platform::resetMessageQueue(); }

    SmartPtr<VrmlSection> parse(const std::string& text)
    {
        VrmlImport reader(nullptr);
        reader.parseText(text.data(), int(text.size()));
        return reader.getRoot();
    }

    // "Type name" of every entry of a section, in order (the shape of a tree level).
    static std::vector<std::string> outline(const VrmlSection& section)
    {
        std::vector<std::string> items;
        for (int i = 0; i < section.getCount(); ++i) {
            const VrmlVar& e = section.getEntry(i);
            items.push_back(std::string(e.typeName.getCString()) + " " + e.name.getCString());
        }
        return items;
    }

    // The section reached by taking entry i of each level in turn.
    static const VrmlSection& at(const VrmlSection& section, std::initializer_list<int> path)
    {
        const VrmlSection* s = &section;
        for (int i : path) {
            EXPECT_LT(i, s->getCount());
            s = s->getEntry(i).getSection();
            EXPECT_NE(s, nullptr);
        }
        return *s;
    }

    // The first entry of that name, or null.
    static const VrmlVar* find(const VrmlSection& section, const char* name)
    {
        for (int i = 0; i < section.getCount(); ++i)
            if (section.getEntry(i).name == name)
                return &section.getEntry(i);
        return nullptr;
    }

    static std::vector<int> ints(const VrmlArray& array)
    {
        std::vector<int> values;
        for (int i = 0; i < array.getCount(); ++i) {
            std::int32_t v = -999;
            EXPECT_TRUE(array.getElement(i).getInt(v));
            values.push_back(v);
        }
        return values;
    }

    static std::vector<float> floats(const VrmlArray& array)
    {
        std::vector<float> values;
        for (int i = 0; i < array.getCount(); ++i) {
            Vector v(-999.0f, -999.0f, -999.0f);
            float f = -999.0f;
            if (array.getElement(i).getVector(v))
                values.insert(values.end(), {v.x, v.y, v.z});
            else if (array.getElement(i).getFloat(f))
                values.push_back(f);
        }
        return values;
    }

    DebugCapture capture;
};
