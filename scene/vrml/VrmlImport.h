#pragma once

// VrmlImport: reads a VRML 97 scene file into a tree of sections by spotting the keywords of
// the node types and fields it knows (every other token is passed over), then builds a scene
// from that tree. Sections of the class live in separate files by theme:
//   VrmlImport.cpp        the text, the tokenizer, typed values and field readers
//   VrmlImportNodes.cpp   the file and parse loop, node readers, ROUTE, USE references
//   VrmlImportArrays.cpp  the bracketed list readers
//   VrmlImportBuild.cpp   the scene builder: transforms, shapes, materials, cameras, lights,
//                         timers, interpolators and routes
//   VrmlImportFaces.cpp   the face set builder (positions, normals, colours, texture
//                         layer 0 and the triangles) and the Shapes of a mesh kept apart

#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "scene/vrml/VrmlSection.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class Material;
class Mesh;
class MeshContainer;
class OneMesh;
class Renderer;

class VrmlImport : public Object {
public:
    // The longest word the tokenizer keeps; a longer run of word characters is cut there and
    // the rest of it passed over.
    enum { MAX_TOKEN_LENGTH = 511 };
    // Nodes open at once (the children and choice lists between them do not count). A file
    // nested deeper is reported and not read further: every level costs the reader (and the
    // builder) a few stack frames.
    enum { MAX_NESTING = 256 };
    // How the last parse ended. Anything but READ_WHOLE means the tree holds less than the
    // file meant to: such a scene is never written to the cache.
    enum ReadEnd { READ_WHOLE, READ_EMPTY, READ_CUT_INSIDE_NODE, READ_STOPPED_TOO_DEEP };

    explicit VrmlImport(Renderer* renderer);
    ~VrmlImport() override;
    VrmlImport(const VrmlImport&) = delete;
    VrmlImport& operator=(const VrmlImport&) = delete;

    // --- File and parse ---
    // Reads name.wrl of the "vrml" path category and parses it; name becomes the scene's. A
    // file that is no VRML 97 text (whyNotVrml) is a fatal error and reads as nothing.
    void loadVrml(const String& name);
    // Why a file's bytes are no VRML 97 scene, to follow its name: "is a JPEG picture, not a
    // VRML 97 scene", "is not a VRML 97 scene: its first line is ..."; empty for a text that
    // starts with the "#VRML V2.0" line (blanks before it allowed) and for one of blanks and
    // comments alone, which is an empty scene.
    static String whyNotVrml(const char* bytes, int size);
    // Parses a copy of the given bytes as a whole file.
    void parseText(const char* bytes, int size);
    // Holds a copy of the given bytes as the text, read from its start (the tokens can then
    // be read one by one). Bytes that are a gzip stream (VRML 97 files are often stored so)
    // are held unpacked; a byte-order mark is passed over.
    void setText(const char* bytes, int size);
    // The top-level loop over the text currently held.
    void parse();
    const SmartPtr<VrmlSection>& getRoot() const { return root; }
    ReadEnd getReadEnd() const { return readEnd; }
    bool wasReadWhole() const { return readEnd == READ_WHOLE; }
    // Whether the scene read and built is the file's whole meaning, with nothing to tell its
    // author: read whole, without a fatal error of the reader and without a warning about the
    // scene. Only such a scene may be cached: a cached one is read instead of its file, and
    // the report would be gone from then on.
    bool isFaultless() const { return readEnd == READ_WHOLE && failures == 0 && warnings == 0; }
    // The nodes the last parse passed over (types the reader does not take, and nodes where
    // it does not take them, such as a Shape outside a Transform), by type.
    const std::map<std::string, int>& getPassedOver() const { return passedOver; }
    const String& getFileName() const { return fileName; }
    Renderer* getRenderer() const { return renderer; }
    // Breadth first from the root: the first node entry of that name. Not found: a debug
    // line and null.
    VrmlSection* getSectionByName(const String& name);

    // --- Tokens and values ---
    // Each word is a point where a stop is heard: while the program starts, the process may
    // end inside this call (platform::checkForStop), and so inside every reader below.
    String readToken();
    // The next token that is not a comma (commas are blanks between values).
    String readValueToken();
    // The text between the next pair of double quotes (no escapes).
    String readQuotedString();
    // A number as VRML 97 writes it ("-1.5E-01", ".5", an integer also as "0x1F"). Anything
    // else, and a number past a float's range, is named with the field and line, once a file
    // on stderr, and read by the engine's own rule (a word as 0, 1E+400 as the largest
    // float); the file is then not cached.
    float readFloat();
    std::int32_t readInt();
    bool readBool();
    Vector readVector();
    Vector readVector2();
    // Axis x, y, z and angle w.
    Quaternion readQuaternion();
    String readString() { return readQuotedString(); }
    const String& getCurrentToken() const { return currentToken; }
    const String& getPreviousToken() const { return previousToken; }
    const String& getTokenBeforePrevious() const { return tokenBeforePrevious; }
    int getPosition() const { return position; }

    // --- Field readers: each appends one value to the current section when the current
    // token is its field name, and does nothing otherwise ---
    void readVectorField(const String& name) { readVectorField(name.getCString()); }
    void readVector2Field(const String& name) { readVector2Field(name.getCString()); }
    void readQuaternionField(const String& name) { readQuaternionField(name.getCString()); }
    void readFloatField(const String& name) { readFloatField(name.getCString()); }
    void readIntField(const String& name) { readIntField(name.getCString()); }
    void readBoolField(const String& name) { readBoolField(name.getCString()); }
    void readStringField(const String& name) { readStringField(name.getCString()); }
    // The same for a name that needs no String of its own (the node loops offer every
    // token to several of these).
    void readVectorField(const char* name);
    void readVector2Field(const char* name);
    void readQuaternionField(const char* name);
    void readFloatField(const char* name);
    void readIntField(const char* name);
    void readBoolField(const char* name);
    void readStringField(const char* name);

    // --- Node readers: each does nothing unless the current token is its word ---
    void readTransform();
    void readViewpoint();
    void readTimeSensor();
    void readPointLight();
    void readSpotLight();
    void readDirectionalLight();
    void readInterpolator(const char* typeWord);
    void readSwitch();
    void readChildren();
    void readChoice();
    void readShape();
    void readAppearance();
    void readMaterial();
    void readImageTexture();
    void readTextureTransform();
    void readIndexedFaceSet();
    void readCoordinate();
    void readTextureCoordinate();
    void readNormal();
    void readColor();
    void readSphere();
    void readRoute();
    void readGeometryUse();
    void readCoordUse();
    void readTexCoordUse();
    void readMaterialUse();
    void readAppearanceUse();

    // --- Array readers ---
    void readArrayPoint();
    void readArrayPoint2D();
    void readArrayVector();
    void readArrayColor();
    void readArrayCoordIndex();
    void readArrayTexCoordIndex();
    void readArrayColorIndex();
    void readArrayNormalIndex();
    void readArrayKey();
    void readArrayKeyValue();
    void readArrayKeyValueQuaternion();

    // --- Scene builder: every value converted from the file's space into the engine's ---
    // The scene of the parsed tree, named after the file, owned by the caller.
    MeshContainer* createMeshContainer();
    void buildTransform(MeshContainer* container, const VrmlVar& entry, const String& parentName);
    void buildChildren(MeshContainer* container, OneMesh* node, const VrmlVar& entry, const String& parentName);
    void buildShape(OneMesh* node, const VrmlVar& entry);
    // The index of the material it adds.
    int buildAppearance(Mesh* mesh, const VrmlVar& entry);
    void buildMaterial(Material& material, const VrmlVar& entry);
    void buildImageTexture(Material& material, const VrmlVar& entry);
    // materialIndex: the Shape's Appearance's material, or -1 for a plain one of its own.
    void buildIndexedFaceSet(OneMesh* node, const VrmlVar& entry, int materialIndex);
    // After a Transform's children: each face set of its mesh drawn as it would be alone. The
    // faces of one without normals or colours of its own, where another Shape gave the mesh
    // some, get Triangle::NO_ENTRY for those lists.
    void finishShapes(OneMesh* node);
    void buildSphere(OneMesh* node, const VrmlVar& entry);
    void buildViewpoint(MeshContainer* container, const VrmlVar& entry);
    void buildTimeSensor(MeshContainer* container, const VrmlVar& entry);
    void buildPositionInterpolator(MeshContainer* container, const VrmlVar& entry);
    void buildColorInterpolator(MeshContainer* container, const VrmlVar& entry);
    void buildOrientationInterpolator(MeshContainer* container, const VrmlVar& entry);
    void buildCoordinateInterpolator(MeshContainer* container, const VrmlVar& entry);
    void buildSpotLight(MeshContainer* container, const VrmlVar& entry);
    void buildPointLight(MeshContainer* container, const VrmlVar& entry);
    void buildDirectionalLight(MeshContainer* container, const VrmlVar& entry);
    void buildRoute(MeshContainer* container, const VrmlVar& entry);
    void buildSwitch(MeshContainer* container, const VrmlVar& entry);

private:
    // The lights, cameras, timers and interpolators a children list or the top level holds;
    // false for other node types.
    bool buildSceneNode(MeshContainer* container, const VrmlVar& entry);
    // The readers a node's loop offers each token to.
    using Offer = void (VrmlImport::*)();
    // Appends a node entry of that type and name, then reads its body into it up to the
    // closing word, offering every token to the given readers.
    void readNodeBody(const char* typeWord, const String& entryName, Offer offer, const char* closing);
    // Makes a node's or list's section current (false, with reading stopped, beyond the
    // nesting limit) and gives the previous one back.
    bool enterSection(VrmlSection* section, bool isNode);
    void leaveSection();
    void stopReading();
    // The body loop of a node or list: offer, then the next token, until closing or the end.
    // Inside a list the nodes within an unknown node are offered to the list's readers (a
    // Group's children are read); inside a node an unknown node value is passed over whole.
    void readBody(Offer offer, const char* closing);
    // After the readers were offered the current token: an unread quoted text is passed over
    // to its closing quote, and an unread "{" opens an unknown node's body, read up to its
    // matching "}" with its tokens offered to inside (null: passed over).
    void passUnread(Offer inside);
    void readUnknownBody(Offer inside);
    // Whether the next token is "{" (nothing is read).
    bool nextIsOpeningBrace();
    // The text ended before the node or statement being read did.
    void noteCutShort();

    void offerTopLevel();
    void offerChildren();
    void offerTransform();
    void offerViewpoint();
    void offerTimeSensor();
    void offerPointLight();
    void offerSpotLight();
    void offerDirectionalLight();
    void offerVectorInterpolator();
    void offerOrientationInterpolator();
    void offerSwitch();
    void offerShape();
    void offerAppearance();
    void offerMaterial();
    void offerImageTexture();
    void offerTextureTransform();
    void offerIndexedFaceSet();
    void offerCoordinate();
    void offerTextureCoordinate();
    void offerNormal();
    void offerColor();
    void offerSphere();

    // The fields whose value may be a USE of a node read before, each of one node type.
    enum UseField { USE_COORD, USE_TEX_COORD, USE_MATERIAL, USE_APPEARANCE, USE_FIELD_COUNT };
    // A USE reference after the field's word to a node section, appended as a node entry of
    // the field's type sharing the section.
    void readSectionUse(UseField field);
    // getSectionByName, taking only a node of that type when typeName is given.
    VrmlSection* findSection(const String& name, const char* typeName);

    // Element parsers of the array readers.
    enum ElementType { ELEMENT_VECTOR, ELEMENT_VECTOR2, ELEMENT_INT, ELEMENT_FLOAT, ELEMENT_QUATERNION };
    void readArray(const char* fieldWord, ElementType type, const char* failure);
    void readElement(VrmlVar& element, ElementType type);

    // Skips blanks and comments; false at the end of the text.
    bool skipBlanks();
    void pushToken(const String& token);
    bool atEnd() const { return position >= textSize; }
    void releaseText();
    // A warning about the scene's own text, for its author: the message and its place
    // (", line 7 of /scenes/Ship.wrl", the file as it is on disk; " in /scenes/Ship.wrl" for
    // line 0; nothing for a text handed over).
    void warnAboutScene(const char* where, const String& message, int line);
    // A fatal error in the scene's text, placed at the reading position as warnAboutScene
    // places a warning.
    void failOnScene(const String& text);
    // message with its place, as warnAboutScene writes it.
    String placed(const String& message, int line) const;
    // The line the reading position is on.
    int currentLine();
    // A value that is not a number where one belongs, or one past a float's range: what:
    // "sixty is not a number"; taken: the value read instead.
    void noteNotANumber(const char* where, const String& written, const String& what, float taken);
    // A field reader has read its value: the token after it is where the next field name
    // belongs. keepComma: a comma between digits inside the value may be a decimal comma.
    void endValue(const char* field, bool keepComma);
    // Whether the comma just read stands between two digits, with no blank ("0,5").
    bool commaBetweenDigits() const;
    // In a node's body: a number standing right after a field's value, where a field name
    // belongs (what a decimal comma leaves: 'translation 0,5 1 2' is 0, 5, 1 and a stray 2).
    void noteStrayNumber();
    // Notes a node the reader passes over; the current token is its "{".
    void notePassedOver();
    // After building: one warning when the scene holds nothing to draw and the reader passed
    // nodes over (what they were says why).
    void warnAboutWhatIsMissing(MeshContainer* container);
    // After building: one warning for each geometry USE of a name no face set bears. A node
    // shares the last of its Transform's USEs that brings faces of another node; without one,
    // a node with faces of its own keeps them (a USE of a name nothing bears, of its own face
    // set or of one without faces adds nothing to draw), and one without keeps its last name.
    void settleGeometryUses(MeshContainer* container);

    char* text = nullptr;
    char token[MAX_TOKEN_LENGTH + 1];
    std::int32_t textSize = 0;
    SmartPtr<VrmlSection> root;
    VrmlSection* current = nullptr;
    String currentToken;
    String previousToken;
    String tokenBeforePrevious;
    std::int32_t position = 0;
    Renderer* renderer;
    String fileName;
    // The file being read (empty when the text was handed over).
    String filePath;
    std::map<std::string, int> passedOver;
    int failures = 0;
    int warnings = 0;
    // Values that were no number, and the field being read (for the report).
    int numberSlips = 0;
    std::string valueField;
    // Tokens read so far, and the count at the end of the last value a field reader read, with
    // its field: the next token is where a field name belongs.
    std::int64_t tokenCount = 0;
    std::int64_t valueEndToken = -2;
    std::string valueEndField;
    // Numbers standing where a field name belongs, in this file.
    int strayNumbers = 0;
    // The first comma between two digits ("0,5") inside the value being read, and inside the
    // last value read.
    struct CommaBetweenDigits {
        String left;
        String right;
    };
    CommaBetweenDigits commaInValue;
    CommaBetweenDigits commaInLastValue;
    // Inside a bracketed list's elements.
    bool readingList = false;
    // The sections of the nodes being read, outermost first (current last): a USE reference
    // to one of them would make the tree hold itself.
    std::vector<VrmlSection*> openSections;
    // Of openSections, the ones that are nodes rather than lists.
    int openNodes = 0;
    std::vector<bool> openIsNode;
    ReadEnd readEnd = READ_WHOLE;
    // currentLine's count so far: the lines ended before countedTo.
    std::int32_t countedTo = 0;
    int countedLines = 1;
    // The geometry USEs of each Transform's Shapes, in order, with their lines: the node shares
    // one source, settleGeometryUses picks it and reports the names nothing bears.
    struct GeometryUse {
        String name;
        int line = 0;
    };
    std::map<const OneMesh*, std::vector<GeometryUse>> geometryUses;
    // The face sets built into a Transform's mesh, until finishShapes: their triangles and
    // whether they gave normals and colours of their own.
    struct FaceSetLists {
        int firstTriangle;
        int triangles;
        bool normals;
        bool colors;
    };
    std::map<const OneMesh*, std::vector<FaceSetLists>> faceSetLists;
    // Each node section and field whose USE was refused (a name nothing bears, an enclosing
    // node): that line named the slip, and what the face set lacks for it is not named again.
    std::set<std::pair<const VrmlSection*, UseField>> refusedUses;
};
