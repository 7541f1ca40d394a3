// The file and the parse loop, the node readers with the readers each node offers its tokens
// to, ROUTE statements and USE references. A node's name is the token before its type word
// (the DEF name when there is one); unknown words are passed over one token at a time, an
// unknown node given as a field value whole. A text that ends inside a node is noted, so that
// a file still being written is never taken for the whole scene.
//
// Sections: the file and the parse loop; sections and the body loop; what each level offers
// its tokens to; node readers (ROUTE last); USE references.

#include "scene/vrml/VrmlImport.h"

#include "core/Debug.h"
#include "core/FileIO.h"
#include "core/FileKind.h"
#include "core/NumberText.h"
#include "core/Parser.h"
#include "core/wFile.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

void VrmlImport::loadVrml(const String& name)
{
    fileName = name;
    bool exists = false;
    const String path = makePath(name, "wrl", "vrml", &exists);
    // Reports name the file as it is on disk (the scenes are asked for in lower case).
    filePath = resolveFilePath(path);
    if (!exists)
        fatalError(String("VrmlImport::loadVrml - ") + fileNotFoundText(name, path, "vrml"));
    // A missing file is read all the same: the file layer reports its own failure.
    {
        wFile file(path, false);
        const unsigned size = file.size();
        std::vector<char> bytes(std::size_t(size) + 1);
        file.read(bytes.data(), size);
        file.close();
        setText(bytes.data(), int(size));
    }
    const String notVrml = exists && failures == 0 ? whyNotVrml(text, textSize) : String();
    if (!notVrml.isEmpty()) {
        // Read as VRML, a picture's bytes give no node and no word of why.
        ++failures;
        fatalError(String("VrmlImport::loadVrml - ") + filePath + " " + notVrml);
        releaseText();
    }
    parse();
    releaseText();
    // A file still being written or copied reads as part of its scene, or none of it; one
    // that failed said why already.
    if (exists && readEnd == READ_EMPTY && failures == 0)
        userFileWarning("VrmlImport::loadVrml", placed("no node to read (only blanks and comments)", 0));
    else if (readEnd == READ_CUT_INSIDE_NODE && failures == 0)
        userFileWarning("VrmlImport::loadVrml", placed("scene cut short: the text ends inside a node", 0));
}

String VrmlImport::whyNotVrml(const char* bytes, int size)
{
    const String kind = FileKind::of(bytes, size);
    if (kind == "UTF-16 text")
        return "is UTF-16 text, not a VRML 97 scene, which is UTF-8: save it as UTF-8";
    if (!kind.isEmpty())
        return String("is ") + kind + ", not a VRML 97 scene";
    int at = 0;
    // Nothing but blanks: an empty scene, which says so when it is read.
    if (!bytes || !Parser::skipSpaceAndComments(bytes, size, at))
        return String();
    at = 0;
    while (at < size && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n'))
        ++at;
    const auto startsWith = [&](const char* word) {
        const int length = int(std::strlen(word));
        return size - at >= length && std::memcmp(bytes + at, word, std::size_t(length)) == 0;
    };
    if (startsWith("#VRML V2.0"))
        return String();
    if (startsWith("#VRML V1.0"))
        return "is VRML 1.0, which the program does not read: it reads VRML 97 (\"#VRML V2.0 utf8\")";
    // The first line as written, its first 40 characters.
    int end = at;
    while (end < size && end - at < 40 && bytes[end] != '\n' && bytes[end] != '\r')
        ++end;
    const bool cut = end < size && bytes[end] != '\n' && bytes[end] != '\r';
    const String first(std::string(bytes + at, std::size_t(end - at)).c_str());
    return String("is not a VRML 97 scene: its first line is \"") + first + (cut ? "...\"" : "\"") +
           ", not \"#VRML V2.0 utf8\"";
}

String VrmlImport::placed(const String& message, int line) const
{
    if (filePath.isEmpty())
        return message;
    return line > 0 ? message + ", line " + line + " of " + filePath : message + " in " + filePath;
}

void VrmlImport::warnAboutScene(const char* where, const String& message, int line)
{
    ++warnings;
    userFileWarning(where, placed(message, line));
}

void VrmlImport::failOnScene(const String& message)
{
    ++failures;
    fatalError(placed(message, text ? currentLine() : 0));
}

void VrmlImport::notePassedOver()
{
    // The word before the "{" is the node's type; a field or a declaration's list is not one.
    const char first = previousToken.getCString()[0];
    if (first >= 'A' && first <= 'Z')
        ++passedOver[previousToken.getCString()];
}

void VrmlImport::parse()
{
    position = 0;
    root = new VrmlSection();
    current = root.get();
    openSections.clear();
    openIsNode.clear();
    openNodes = 0;
    readEnd = READ_WHOLE;
    passedOver.clear();
    refusedUses.clear();
    if (readToken().isEmpty())
        readEnd = READ_EMPTY;
    while (!atEnd()) {
        offerTopLevel();
        // The nodes inside an unknown node (a Group) are read as top-level nodes.
        passUnread(&VrmlImport::offerTopLevel);
        readToken();
    }
    openSections.clear();
    openIsNode.clear();
    openNodes = 0;
    current = root.get();
}

// --- Sections and the body loop ---

bool VrmlImport::enterSection(VrmlSection* section, bool isNode)
{
    if (isNode && openNodes >= MAX_NESTING) {
        if (readEnd != READ_STOPPED_TOO_DEEP) {
            readEnd = READ_STOPPED_TOO_DEEP;
            fatalError(placed("VrmlImport::parse - nodes nested too deep, reading stopped", currentLine()));
        }
        stopReading();
        return false;
    }
    openSections.push_back(current);
    openIsNode.push_back(isNode);
    openNodes += isNode ? 1 : 0;
    current = section;
    return true;
}

void VrmlImport::leaveSection()
{
    current = openSections.back();
    openSections.pop_back();
    openNodes -= openIsNode.back() ? 1 : 0;
    openIsNode.pop_back();
}

void VrmlImport::stopReading()
{
    position = textSize;
}

void VrmlImport::noteCutShort()
{
    if (readEnd == READ_WHOLE || readEnd == READ_EMPTY)
        readEnd = READ_CUT_INSIDE_NODE;
}

void VrmlImport::readBody(Offer offer, const char* closing)
{
    const bool list = std::strcmp(closing, "]") == 0;
    while (currentToken != closing && !atEnd()) {
        noteStrayNumber();
        (this->*offer)();
        passUnread(list ? offer : nullptr);
        readToken();
    }
    if (currentToken != closing)
        noteCutShort();
}

void VrmlImport::noteStrayNumber()
{
    if (tokenCount != valueEndToken + 1)
        return;
    // Commas are blanks between values: the token after them is the one to look at ('rotation
    // 0, 1, 0, 1,57': the 57).
    if (currentToken == ",") {
        ++valueEndToken;
        if (commaInLastValue.left.isEmpty() && commaBetweenDigits())
            commaInLastValue.left = previousToken;
        return;
    }
    if (!NumberText(currentToken, NumberText::EITHER_CASE_E).isWhole())
        return;
    if (commaInLastValue.right.isEmpty())
        commaInLastValue.right = currentToken;
    // A field this reader passes over (center 0 0 0) has a word before its numbers; a number
    // right after a value read whole is one the value did not take.
    const String hint = commaInLastValue.left.isEmpty()
                            ? String("a number too many, or a decimal comma: 0,5 is read as the two numbers 0 and 5")
                            : commaInLastValue.left + "," + commaInLastValue.right + " is read as the two numbers " +
                                  commaInLastValue.left + " and " + commaInLastValue.right +
                                  ": a decimal point is written \".\"";
    const String message = String(valueEndField.c_str()) + ": " + currentToken +
                           " stands where a field name belongs, after the field's value (" + hint + "); passed over";
    // Once a file on stderr (a file written with decimal commas holds many); the rest in the log.
    if (strayNumbers++ == 0 && failures == 0)
        warnAboutScene("VrmlImport::parse", message, currentLine());
    else
        debugLine("VrmlImport::parse", placed(message, currentLine()));
}

void VrmlImport::passUnread(Offer inside)
{
    // The words of a quoted text that no reader took: '"a {b}"' is the tokens '"a', '{',
    // 'b', '}"'.
    if (currentToken.getCString()[0] == '"') {
        const auto closes = [this](int least) {
            const int length = currentToken.getLength();
            return length >= least && currentToken.getCString()[length - 1] == '"';
        };
        bool closed = closes(2);
        while (!closed) {
            if (readToken().isEmpty()) {
                noteCutShort();
                return;
            }
            closed = closes(1);
        }
        return;
    }
    if (currentToken == "{") {
        notePassedOver();
        readUnknownBody(inside);
    }
}

void VrmlImport::readUnknownBody(Offer inside)
{
    // Counted rather than recursive: unknown nodes cost no stack however deep they nest.
    int depth = 1;
    for (;;) {
        if (readToken().isEmpty()) {
            noteCutShort();
            return;
        }
        if (currentToken == "}") {
            if (--depth == 0)
                return;
            continue;
        }
        if (inside)
            (this->*inside)();
        if (currentToken == "{") {
            notePassedOver();
            ++depth;
        }
        else if (currentToken.getCString()[0] == '"')
            passUnread(nullptr);
    }
}

bool VrmlImport::nextIsOpeningBrace()
{
    int at = position;
    return Parser::skipSpaceAndComments(text, textSize, at) && text[at] == '{';
}

void VrmlImport::readNodeBody(const char* typeWord, const String& entryName, Offer offer, const char* closing)
{
    if (!current)
        return;
    SmartPtr<VrmlSection> section = new VrmlSection();
    VrmlVar& entry = current->append();
    entry.name = entryName;
    entry.typeName = typeWord;
    entry.line = currentLine();
    entry.setSection(section.get());
    if (!enterSection(section.get(), std::strcmp(closing, "}") == 0))
        return;
    // Past the node's own "{" (an unread "{" in the body opens an unknown node); another
    // word there is read as part of the body.
    if (readToken() == "{" && !atEnd())
        readToken();
    readBody(offer, closing);
    leaveSection();
}

// --- What each level offers its tokens to, in order ---

void VrmlImport::offerTopLevel()
{
    readViewpoint();
    readTimeSensor();
    readInterpolator("CoordinateInterpolator");
    readInterpolator("PositionInterpolator");
    readInterpolator("OrientationInterpolator");
    readInterpolator("ColorInterpolator");
    readRoute();
    readSwitch();
    readTransform();
    readPointLight();
    readDirectionalLight();
    readSpotLight();
}

void VrmlImport::offerChildren()
{
    readTimeSensor();
    readViewpoint();
    readInterpolator("CoordinateInterpolator");
    readInterpolator("PositionInterpolator");
    readInterpolator("OrientationInterpolator");
    readInterpolator("ColorInterpolator");
    readPointLight();
    readSpotLight();
    readDirectionalLight();
    readShape();
    readTransform();
}

void VrmlImport::offerTransform()
{
    readVectorField("translation");
    readQuaternionField("rotation");
    readVectorField("scale");
    readQuaternionField("scaleOrientation");
    readChildren();
    readRoute();
}

void VrmlImport::offerViewpoint()
{
    readVectorField("position");
    readQuaternionField("orientation");
    readFloatField("fieldOfView");
    readStringField("description");
}

void VrmlImport::offerTimeSensor()
{
    readBoolField("loop");
    readFloatField("cycleInterval");
}

void VrmlImport::offerPointLight()
{
    readFloatField("intensity");
    readVectorField("color");
    readVectorField("location");
    readBoolField("on");
    readFloatField("radius");
    readVectorField("attenuation");
}

void VrmlImport::offerSpotLight()
{
    readFloatField("intensity");
    readVectorField("color");
    readVectorField("location");
    readVectorField("direction");
    readFloatField("cutOffAngle");
    readFloatField("beamWidth");
    readBoolField("on");
    readFloatField("radius");
}

void VrmlImport::offerDirectionalLight()
{
    readFloatField("intensity");
    readVectorField("color");
    readVectorField("direction");
    readBoolField("on");
}

void VrmlImport::offerVectorInterpolator()
{
    readArrayKey();
    readArrayKeyValue();
}

void VrmlImport::offerOrientationInterpolator()
{
    readArrayKey();
    readArrayKeyValueQuaternion();
}

void VrmlImport::offerSwitch()
{
    readIntField("whichChoice");
    readChoice();
    readRoute();
}

void VrmlImport::offerShape()
{
    readAppearance();
    readAppearanceUse();
    readSphere();
    readIndexedFaceSet();
    readGeometryUse();
}

void VrmlImport::offerAppearance()
{
    readMaterial();
    readMaterialUse();
    readImageTexture();
    readTextureTransform();
}

void VrmlImport::offerMaterial()
{
    readVectorField("diffuseColor");
    readFloatField("ambientIntensity");
    readVectorField("specularColor");
    readFloatField("shininess");
    readFloatField("transparency");
    readVectorField("emissiveColor");
}

void VrmlImport::offerImageTexture()
{
    readStringField("url");
}

void VrmlImport::offerTextureTransform()
{
    readFloatField("rotation");
    readVector2Field("scale");
    readVector2Field("translation");
}

void VrmlImport::offerIndexedFaceSet()
{
    readBoolField("ccw");
    readBoolField("solid");
    readBoolField("colorPerVertex");
    readBoolField("normalPerVertex");
    readCoordUse();
    readTexCoordUse();
    readColor();
    readCoordinate();
    readTextureCoordinate();
    readNormal();
    readArrayCoordIndex();
    readArrayTexCoordIndex();
    readArrayColorIndex();
    readArrayNormalIndex();
}

void VrmlImport::offerCoordinate()
{
    readArrayPoint();
}

void VrmlImport::offerTextureCoordinate()
{
    readArrayPoint2D();
}

void VrmlImport::offerNormal()
{
    readArrayVector();
}

void VrmlImport::offerColor()
{
    readArrayColor();
}

void VrmlImport::offerSphere()
{
    readFloatField("radius");
}

// --- Node readers ---

void VrmlImport::readTransform()
{
    if (currentToken == "Transform")
        readNodeBody("Transform", previousToken, &VrmlImport::offerTransform, "}");
}

void VrmlImport::readViewpoint()
{
    if (currentToken == "Viewpoint")
        readNodeBody("Viewpoint", previousToken, &VrmlImport::offerViewpoint, "}");
}

void VrmlImport::readTimeSensor()
{
    if (currentToken == "TimeSensor")
        readNodeBody("TimeSensor", previousToken, &VrmlImport::offerTimeSensor, "}");
}

void VrmlImport::readPointLight()
{
    if (currentToken == "PointLight")
        readNodeBody("PointLight", previousToken, &VrmlImport::offerPointLight, "}");
}

void VrmlImport::readSpotLight()
{
    if (currentToken == "SpotLight")
        readNodeBody("SpotLight", previousToken, &VrmlImport::offerSpotLight, "}");
}

void VrmlImport::readDirectionalLight()
{
    if (currentToken == "DirectionalLight")
        readNodeBody("DirectionalLight", previousToken, &VrmlImport::offerDirectionalLight, "}");
}

void VrmlImport::readInterpolator(const char* typeWord)
{
    if (currentToken != typeWord)
        return;
    const bool orientation = currentToken == "OrientationInterpolator";
    readNodeBody(typeWord, previousToken,
                 orientation ? &VrmlImport::offerOrientationInterpolator : &VrmlImport::offerVectorInterpolator, "}");
}

void VrmlImport::readSwitch()
{
    if (currentToken == "Switch")
        readNodeBody("Switch", previousToken, &VrmlImport::offerSwitch, "}");
}

// "children [ ... ]", or a single node without brackets ("children Shape { ... }").
void VrmlImport::readChildren()
{
    if (currentToken != "children" || !current)
        return;
    SmartPtr<VrmlSection> section = new VrmlSection();
    VrmlVar& entry = current->append();
    entry.name = "children";
    entry.typeName = "Children";
    entry.setSection(section.get());
    if (!enterSection(section.get(), false))
        return;
    readToken();
    if (currentToken != "[") {
        const int before = position;
        offerChildren();
        // A single unknown node (a Group): the nodes inside it are the children.
        if (position == before && nextIsOpeningBrace()) {
            readToken();
            readUnknownBody(&VrmlImport::offerChildren);
        }
    } else {
        readBody(&VrmlImport::offerChildren, "]");
    }
    leaveSection();
}

// The opening bracket matches no reader and is passed over by the loop.
void VrmlImport::readChoice()
{
    if (currentToken == "choice")
        readNodeBody("Choice", "choice", &VrmlImport::offerChildren, "]");
}

void VrmlImport::readShape()
{
    if (currentToken == "Shape")
        readNodeBody("Shape", "shape", &VrmlImport::offerShape, "}");
}

void VrmlImport::readAppearance()
{
    if (currentToken == "Appearance")
        readNodeBody("Appearance", previousToken, &VrmlImport::offerAppearance, "}");
}

void VrmlImport::readMaterial()
{
    if (currentToken == "Material")
        readNodeBody("Material", previousToken, &VrmlImport::offerMaterial, "}");
}

void VrmlImport::readImageTexture()
{
    if (currentToken == "ImageTexture")
        readNodeBody("ImageTexture", previousToken, &VrmlImport::offerImageTexture, "}");
}

void VrmlImport::readTextureTransform()
{
    if (currentToken == "TextureTransform")
        readNodeBody("TextureTransform", previousToken, &VrmlImport::offerTextureTransform, "}");
}

void VrmlImport::readIndexedFaceSet()
{
    if (currentToken == "IndexedFaceSet")
        readNodeBody("IndexedFaceSet", previousToken, &VrmlImport::offerIndexedFaceSet, "}");
}

void VrmlImport::readCoordinate()
{
    if (currentToken == "Coordinate")
        readNodeBody("Coordinate", previousToken, &VrmlImport::offerCoordinate, "}");
}

void VrmlImport::readTextureCoordinate()
{
    if (currentToken == "TextureCoordinate")
        readNodeBody("TextureCoordinate", previousToken, &VrmlImport::offerTextureCoordinate, "}");
}

void VrmlImport::readNormal()
{
    if (currentToken == "Normal")
        readNodeBody("Normal", previousToken, &VrmlImport::offerNormal, "}");
}

void VrmlImport::readColor()
{
    if (currentToken == "Color")
        readNodeBody("Color", previousToken, &VrmlImport::offerColor, "}");
}

// Only right after "geometry": a DEF'd sphere is passed over.
void VrmlImport::readSphere()
{
    if (currentToken == "Sphere" && previousToken == "geometry")
        readNodeBody("Sphere", "geometry", &VrmlImport::offerSphere, "}");
}

// "ROUTE from TO to": a node entry holding the two event paths.
void VrmlImport::readRoute()
{
    if (currentToken != "ROUTE" || !current)
        return;
    const String from = readToken();
    if (readToken() != "TO")
        failOnScene("VrmlImport::readRoute - buggin (no to in the middle)");
    const String to = readToken();
    if (to.isEmpty())
        noteCutShort();
    SmartPtr<VrmlSection> section = new VrmlSection();
    VrmlVar& fromEntry = section->append();
    fromEntry.name = "From";
    fromEntry.typeName = "String";
    fromEntry.setString(from);
    VrmlVar& toEntry = section->append();
    toEntry.name = "To";
    toEntry.typeName = "String";
    toEntry.setString(to);
    VrmlVar& entry = current->append();
    entry.name = "ROUTE";
    entry.typeName = "ROUTE";
    entry.setSection(section.get());
}

// --- USE references ---

void VrmlImport::readGeometryUse()
{
    if (currentToken != "USE" || previousToken != "geometry" || !current)
        return;
    const String name = readToken();
    VrmlVar& entry = current->append();
    entry.name = "geometry";
    entry.typeName = "USE";
    entry.setString(name);
    entry.line = currentLine();
}

namespace {

// The word of each UseField as the file writes it, the node type it takes, and whether only
// a node of that type answers the name (a shared Appearance is a whole look: a Material's
// name there is a slip, not a look).
struct UseFieldWords {
    const char* field;
    const char* type;
    bool typed;
};
constexpr UseFieldWords kUseFieldWords[] = {
    {"coord", "Coordinate", false},
    {"texCoord", "TextureCoordinate", false},
    {"material", "Material", false},
    {"appearance", "Appearance", true},
};

} // namespace

void VrmlImport::readSectionUse(UseField field)
{
    static_assert(sizeof(kUseFieldWords) / sizeof(kUseFieldWords[0]) == USE_FIELD_COUNT, "a word pair per UseField");
    const UseFieldWords& words = kUseFieldWords[field];
    if (currentToken != "USE" || previousToken != words.field || !current)
        return;
    const String name = readToken();
    VrmlSection* section = findSection(name, words.typed ? words.type : nullptr);
    if (!section) {
        // The look-up's own line names nothing; the scene's author needs the name.
        warnAboutScene("VrmlImport::readSectionUse",
                       String("USE of a name no ") + (words.typed ? words.type : "node") + " bears:" + name,
                       currentLine());
        refusedUses.emplace(current, field);
        return;
    }
    // A node being read cannot be shared into itself: the tree would hold itself.
    if (section == current || std::find(openSections.begin(), openSections.end(), section) != openSections.end()) {
        warnAboutScene("VrmlImport::readSectionUse", String("reference to an enclosing node:") + name, currentLine());
        refusedUses.emplace(current, field);
        return;
    }
    VrmlVar& entry = current->append();
    entry.name = name;
    entry.typeName = words.type;
    entry.setSection(section);
}

void VrmlImport::readCoordUse()
{
    readSectionUse(USE_COORD);
}

void VrmlImport::readTexCoordUse()
{
    readSectionUse(USE_TEX_COORD);
}

void VrmlImport::readMaterialUse()
{
    readSectionUse(USE_MATERIAL);
}

void VrmlImport::readAppearanceUse()
{
    readSectionUse(USE_APPEARANCE);
}

VrmlSection* VrmlImport::getSectionByName(const String& name)
{
    return findSection(name, nullptr);
}

// Breadth first; a section reached twice (shared by a reference) is searched once, which
// leaves the first match where it was.
VrmlSection* VrmlImport::findSection(const String& name, const char* typeName)
{
    if (root) {
        std::vector<VrmlSection*> work{root.get()};
        std::unordered_set<VrmlSection*> seen{root.get()};
        for (std::size_t i = 0; i < work.size(); ++i) {
            const VrmlSection* section = work[i];
            for (int e = 0; e < section->getCount(); ++e) {
                const VrmlVar& entry = section->getEntry(e);
                VrmlSection* child = entry.getSection();
                if (!child)
                    continue;
                if (entry.name == name && (!typeName || entry.typeName == typeName))
                    return child;
                if (seen.insert(child).second)
                    work.push_back(child);
            }
        }
    }
    debugLine("VrmlImport::getSectionByName", "section not found");
    return nullptr;
}
