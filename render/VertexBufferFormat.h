/*
 * Describes one vertex layout: which elements a vertex carries, how many texture sets and blend
 * weights it has and how wide each texture set is, plus the byte offsets computeOffsets derives
 * from these. The setters change only the inputs, so offsets and vertex size stay stale until
 * computeOffsets runs again. By default a vertex has a position, a normal, a diffuse colour and
 * one two-float texture set.
 */
#pragma once

#include <cstdint>

// Layout of one vertex: which elements it has, their byte offsets in the device's
// flexible-vertex order, and the matching format code.
class VertexBufferFormat {
public:
    VertexBufferFormat();
    VertexBufferFormat(const VertexBufferFormat& other) { *this = other; }
    virtual ~VertexBufferFormat() = default;
    VertexBufferFormat& operator=(const VertexBufferFormat& other);

    void setPosition(bool on) { position = on; }
    void setTransformedPosition(bool on) { transformedPosition = on; }
    void setNormal(bool on) { normal = on; }
    void setDiffuse(bool on) { diffuse = on; }
    void setSpecular(bool on) { specular = on; }
    void setPointSize(bool on) { pointSize = on; }
    void setTexCoordCount(int count) { texCoordCount = count; }
    // set must be 0..7; it is not checked.
    void setTexCoordSize(int set, int floats) { texCoordSizes[set] = floats; }
    void setBlendWeightCount(int count) { blendWeightCount = count; }
    void setBlendIndices(bool on) { blendIndices = on; }

    void computeOffsets();
    uint32_t getFVF() const;
    int getVertexSize() const { return vertexSize; }
    int getPositionOffset() const { return positionOffset; }
    int getTransformedPositionOffset() const { return transformedPositionOffset; }
    int getBlendWeightOffset() const { return blendWeightOffset; }
    int getBlendIndexOffset() const { return blendIndexOffset; }
    int getNormalOffset() const { return normalOffset; }
    int getPointSizeOffset() const { return pointSizeOffset; }
    int getDiffuseOffset() const { return diffuseOffset; }
    int getSpecularOffset() const { return specularOffset; }
    // Reads -1 for a set at or past the texture-set count once computeOffsets has run; set must be
    // 0..7.
    int getTexCoordOffset(int set) const { return texCoordOffsets[set]; }
    int getTexCoordSize(int set) const { return texCoordSizes[set]; }
    int getTexCoordCount() const { return texCoordCount; }
    int getBlendWeightCount() const { return blendWeightCount; }
    bool hasPosition() const { return position; }
    bool hasNormal() const { return normal; }
    bool hasDiffuse() const { return diffuse; }

private:
    // -1 means the element is absent.
    int transformedPositionOffset = -1;
    int positionOffset = -1;
    int blendWeightOffset = -1;
    int blendIndexOffset = -1;
    int normalOffset = -1;
    int pointSizeOffset = -1;
    int diffuseOffset = -1;
    int specularOffset = -1;
    // Filled with -1 by the constructor.
    int texCoordOffsets[8];
    // Stays 0 until computeOffsets runs.
    int vertexSize = 0;
    bool transformedPosition = false;
    bool position = true;
    bool normal = true;
    bool pointSize = false;
    bool diffuse = true;
    bool specular = false;
    // Sets beyond 8 are ignored by computeOffsets and getFVF.
    int texCoordCount = 1;
    int texCoordSizes[8];
    // Any value above 0 switches to the blended layout, which drops the transformed position.
    int blendWeightCount = 0;
    bool blendIndices = false;
};
