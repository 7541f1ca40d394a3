// The bracketed list readers: the field word, "[", elements separated by blanks or commas,
// "]". Each element is parsed from where its first token starts.

#include "scene/vrml/VrmlImport.h"

#include "core/Debug.h"
#include "scene/vrml/VrmlArray.h"

void VrmlImport::readArray(const char* fieldWord, ElementType type, const char* failure)
{
    // Nothing is read or added when the current token is not this field's word or no section is
    // open, and the token is left where it was.
    if (currentToken != fieldWord || !current)
        return;
    valueField = fieldWord;
    // Without the bracket the elements are read up to the next "]" all the same.
    if (readToken() != "[")
        failOnScene(failure);
    // The entry goes into the current section before any element is read, so a list cut short by
    // the end of input keeps the elements read so far.
    SmartPtr<VrmlArray> array = new VrmlArray();
    VrmlVar& entry = current->append();
    entry.name = fieldWord;
    entry.typeName = "Array";
    entry.setArray(array.get());

    // This holds the position from before each token is read. A token that is not a comma is given
    // back, and its element is parsed from its first character: in "1.0 2.0 3.0" the vector reader
    // starts at "1.0" itself.
    std::int32_t remembered = position;
    readToken();
    readingList = true;
    // The loop stops at "]" or at the end of input, whichever comes first, and it steps over
    // commas without adding an element.
    while (currentToken != "]" && !atEnd()) {
        if (currentToken != ",") {
            position = remembered;
            readElement(array->append(), type);
        }
        remembered = position;
        readToken();
    }
    readingList = false;
    // Commas between digits are a list's own separators ("0,1,2,-1").
    endValue(fieldWord, false);
}

// Each element is read by the reader for its kind. A type outside these five cases leaves the
// appended element as it was.
void VrmlImport::readElement(VrmlVar& element, ElementType type)
{
    switch (type) {
    case ELEMENT_VECTOR:
        element.setVector(readVector());
        break;
    case ELEMENT_VECTOR2:
        element.setVector(readVector2());
        break;
    case ELEMENT_INT:
        element.setInt(readInt());
        break;
    case ELEMENT_FLOAT:
        element.setFloat(readFloat());
        break;
    case ELEMENT_QUATERNION:
        element.setQuaternion(readQuaternion());
        break;
    }
}

void VrmlImport::readArrayPoint()
{
    readArray("point", ELEMENT_VECTOR, "VrmlImport::readArrayPoint - couldn't read array");
}

void VrmlImport::readArrayPoint2D()
{
    // This reads the same "point" word as readArrayPoint, but with two components per element
    // instead of three.
    readArray("point", ELEMENT_VECTOR2, "VrmlImport::readArrayPoint - couldn't read array");
}

void VrmlImport::readArrayVector()
{
    readArray("vector", ELEMENT_VECTOR, "VrmlImport::readArrayVector - couldn't read array");
}

void VrmlImport::readArrayColor()
{
    readArray("color", ELEMENT_VECTOR, "VrmlImport::readArrayColor - couldn't read array");
}

void VrmlImport::readArrayCoordIndex()
{
    readArray("coordIndex", ELEMENT_INT, "VrmlImport::readArrayCoordIndex - couldn't read array");
}

void VrmlImport::readArrayTexCoordIndex()
{
    readArray("texCoordIndex", ELEMENT_INT, "VrmlImport::readArrayTexCoordIndex - couldn't read array");
}

void VrmlImport::readArrayColorIndex()
{
    readArray("colorIndex", ELEMENT_INT, "VrmlImport::readArrayColorIndex - couldn't read array");
}

void VrmlImport::readArrayNormalIndex()
{
    readArray("normalIndex", ELEMENT_INT, "VrmlImport::readArrayNormalIndex - couldn't read array");
}

void VrmlImport::readArrayKey()
{
    readArray("key", ELEMENT_FLOAT, "VrmlImport::readArrayKey - couldn't read array");
}

void VrmlImport::readArrayKeyValue()
{
    readArray("keyValue", ELEMENT_VECTOR, "VrmlImport::readArrayKeyValue - couldn't read array");
}

void VrmlImport::readArrayKeyValueQuaternion()
{
    // This reads "keyValue" as quaternions, while readArrayKeyValue reads it as vectors, so the
    // caller's choice of reader decides the element kind.
    readArray("keyValue", ELEMENT_QUATERNION, "VrmlImport::readArrayKeyValue - couldn't read array");
}
