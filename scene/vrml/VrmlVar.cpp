/*
 * Implements a tagged value. Each setter first drops any held node and text through clearValue,
 * then sets the kind and fills its own slot, so a VrmlVar holds one value at a time. The getters
 * check the kind and write their output only on a match, and getFloat also takes an Int. Arrays
 * and sections share one counted node pointer, which the kind tells apart when it is cast back.
 */
#include "scene/vrml/VrmlVar.h"

#include "scene/vrml/VrmlArray.h"
#include "scene/vrml/VrmlSection.h"

VrmlVar::VrmlVar() = default;
VrmlVar::~VrmlVar() = default;
VrmlVar::VrmlVar(const VrmlVar&) = default;
VrmlVar& VrmlVar::operator=(const VrmlVar&) = default;

void VrmlVar::clearValue()
{
    node.release();
    if (!text.isEmpty())
        text = "";
}

void VrmlVar::setBool(bool value)
{
    clearValue();
    kind = KIND_BOOL;
    // A bool is stored as 1.0 or 0.0 in the first component, and getBool reads any non-zero value
    // back as true.
    components[0] = value ? 1.0f : 0.0f;
}

void VrmlVar::setFloat(float value)
{
    clearValue();
    kind = KIND_FLOAT;
    components[0] = value;
}

void VrmlVar::setInt(std::int32_t value)
{
    clearValue();
    kind = KIND_INT;
    intValue = value;
}

void VrmlVar::setVector(const Vector& value)
{
    clearValue();
    kind = KIND_VECTOR;
    // The fourth component is zeroed so that a vector never carries a w left over from an earlier
    // quaternion.
    components[0] = value.x, components[1] = value.y, components[2] = value.z, components[3] = 0.0f;
}

void VrmlVar::setQuaternion(const Quaternion& value)
{
    clearValue();
    kind = KIND_QUATERNION;
    components[0] = value.x, components[1] = value.y, components[2] = value.z, components[3] = value.w;
}

void VrmlVar::setString(const String& value)
{
    clearValue();
    kind = KIND_STRING;
    text = value;
}

void VrmlVar::setArray(VrmlArray* value)
{
    clearValue();
    kind = KIND_ARRAY;
    node = value;
}

void VrmlVar::setSection(VrmlSection* value)
{
    clearValue();
    kind = KIND_SECTION;
    node = value;
}

bool VrmlVar::getBool(bool& out) const
{
    if (kind != KIND_BOOL)
        return false;
    out = components[0] != 0.0f;
    return true;
}

bool VrmlVar::getFloat(float& out) const
{
    // An Int of 3 comes back as 3.0f; any other kind returns false and leaves out untouched.
    if (kind == KIND_FLOAT)
        out = components[0];
    else if (kind == KIND_INT)
        out = float(intValue);
    else
        return false;
    return true;
}

bool VrmlVar::getInt(std::int32_t& out) const
{
    if (kind != KIND_INT)
        return false;
    out = intValue;
    return true;
}

bool VrmlVar::getVector(Vector& out) const
{
    if (kind != KIND_VECTOR)
        return false;
    out.set(components[0], components[1], components[2]);
    return true;
}

bool VrmlVar::getQuaternion(Quaternion& out) const
{
    if (kind != KIND_QUATERNION)
        return false;
    out.set(components[0], components[1], components[2], components[3]);
    return true;
}

bool VrmlVar::getString(String& out) const
{
    if (kind != KIND_STRING)
        return false;
    out = text;
    return true;
}

VrmlArray* VrmlVar::getArray() const
{
    // The static cast holds because only setArray pairs KIND_ARRAY with a node, and setSection
    // likewise pairs KIND_SECTION with one.
    return kind == KIND_ARRAY ? static_cast<VrmlArray*>(node.get()) : nullptr;
}

VrmlSection* VrmlVar::getSection() const
{
    return kind == KIND_SECTION ? static_cast<VrmlSection*>(node.get()) : nullptr;
}
