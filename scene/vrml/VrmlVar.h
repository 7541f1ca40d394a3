#pragma once

#include "core/Quaternion.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "scene/vrml/VrmlVarI.h"

#include <cstdint>

class VrmlArray;
class VrmlSection;

// One value of a read VRML file, tagged by its kind. Nodes (kind 7) and arrays (kind 6) are
// held counted, so a section that a USE reference shares goes with its last holder.
// The typed getters leave their output untouched and return false when the kind differs: a
// shared section may be read as a node of another type than the one it was written as.
class VrmlVar : public VrmlVarI {
public:
    enum Kind {
        KIND_NONE = 0,
        KIND_BOOL = 1,
        KIND_FLOAT = 2,
        KIND_INT = 3,
        KIND_VECTOR = 5,
        KIND_ARRAY = 6,
        KIND_SECTION = 7,
        KIND_STRING = 8,
        KIND_QUATERNION = 9,
    };

    VrmlVar();
    ~VrmlVar() override;
    VrmlVar(const VrmlVar& other);
    VrmlVar& operator=(const VrmlVar& other);

    int getKind() const { return kind; }

    void setBool(bool value);
    void setFloat(float value);
    void setInt(std::int32_t value);
    void setVector(const Vector& value);
    void setQuaternion(const Quaternion& value);
    void setString(const String& value);
    void setArray(VrmlArray* value);
    void setSection(VrmlSection* value);

    bool getBool(bool& out) const;
    // An Int is taken as a Float too (a field written "1" where "1.0" was meant).
    bool getFloat(float& out) const;
    bool getInt(std::int32_t& out) const;
    bool getVector(Vector& out) const;
    bool getQuaternion(Quaternion& out) const;
    bool getString(String& out) const;
    // Null unless the kind is the array's or the section's.
    VrmlArray* getArray() const;
    VrmlSection* getSection() const;

    // The line of the file a node or a reference stands on (from 1), for a report about it;
    // 0 for other entries.
    std::int32_t line = 0;

private:
    void clearValue();

    std::int32_t kind = KIND_NONE;
    std::int32_t intValue = 0;
    // Bool (0 or 1), Float in [0]; Vector in [0..2]; Quaternion in [0..3].
    float components[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    String text;
    SmartPtr<Object> node;
};
