/*
 * Computes where each enabled vertex element sits, and the flexible-vertex-format code that
 * describes the same layout to the device. computeOffsets lays elements out in a fixed order:
 * position (or position plus blend data), normal, point size, diffuse, specular, then the texture
 * sets. It must run after the setters and before any offset or the vertex size is read, because
 * those getters return stored results. getFVF reads the flags directly, so the two agree only when
 * both reflect the same settings.
 */
#include "render/VertexBufferFormat.h"

#include "platform/gfx/GfxTypes.h"

VertexBufferFormat::VertexBufferFormat()
{
    // Offsets start unset, and every texture set defaults to two floats.
    for (int i = 0; i < 8; ++i) {
        texCoordOffsets[i] = -1;
        texCoordSizes[i] = 2;
    }
}

// Copies field by field; the copy constructor goes through this too.
VertexBufferFormat& VertexBufferFormat::operator=(const VertexBufferFormat& other)
{
    transformedPositionOffset = other.transformedPositionOffset;
    positionOffset = other.positionOffset;
    blendWeightOffset = other.blendWeightOffset;
    blendIndexOffset = other.blendIndexOffset;
    normalOffset = other.normalOffset;
    pointSizeOffset = other.pointSizeOffset;
    diffuseOffset = other.diffuseOffset;
    specularOffset = other.specularOffset;
    for (int i = 0; i < 8; ++i) {
        texCoordOffsets[i] = other.texCoordOffsets[i];
        texCoordSizes[i] = other.texCoordSizes[i];
    }
    vertexSize = other.vertexSize;
    transformedPosition = other.transformedPosition;
    position = other.position;
    normal = other.normal;
    pointSize = other.pointSize;
    diffuse = other.diffuse;
    specular = other.specular;
    texCoordCount = other.texCoordCount;
    blendWeightCount = other.blendWeightCount;
    blendIndices = other.blendIndices;
    return *this;
}

void VertexBufferFormat::computeOffsets()
{
    // Everything is reset first, so an element that was turned off reads -1.
    transformedPositionOffset = positionOffset = blendWeightOffset = blendIndexOffset = -1;
    normalOffset = pointSizeOffset = diffuseOffset = specularOffset = -1;
    for (int i = 0; i < 8; ++i)
        texCoordOffsets[i] = -1;

    int offset = 0;
    // The 16-byte transformed position (x, y, z, rhw) is placed only when there are no blend
    // weights.
    if (blendWeightCount <= 0) {
        if (position) {
            positionOffset = offset;
            offset += 12;
        }
        if (transformedPosition) {
            transformedPositionOffset = offset;
            offset += 16;
        }
    } else {
        if (position) {
            positionOffset = offset;
            offset += 12;
        }
        blendWeightOffset = offset;
        // Each weight takes 4 bytes, and all indices share one packed 4-byte value.
        offset += 4 * blendWeightCount;
        if (blendIndices) {
            blendIndexOffset = offset;
            offset += 4;
        }
    }
    if (normal) {
        normalOffset = offset;
        offset += 12;
    }
    if (pointSize) {
        pointSizeOffset = offset;
        offset += 4;
    }
    if (diffuse) {
        diffuseOffset = offset;
        offset += 4;
    }
    if (specular) {
        specularOffset = offset;
        offset += 4;
    }
    // No more than 8 sets, each 4 bytes per float.
    for (int i = 0; i < texCoordCount && i < 8; ++i) {
        texCoordOffsets[i] = offset;
        offset += 4 * texCoordSizes[i];
    }
    // Example with the defaults (position, normal, diffuse, one two-float set): offsets 0, 12, 24
    // and 28, giving 36 bytes.
    vertexSize = offset;
}

uint32_t VertexBufferFormat::getFVF() const
{
    namespace fvf = platform::fvf;
    static const uint32_t weighted[6] = {fvf::Xyz, fvf::XyzB1, fvf::XyzB2, fvf::XyzB3, fvf::XyzB4, fvf::XyzB5};
    uint32_t code = 0;
    if (blendWeightCount <= 0) {
        if (position)
            code |= fvf::Xyz;
        if (transformedPosition)
            code |= fvf::XyzRhw;
    } else if (!blendIndices) {
        // The weight count picks the code, capped at the 5-beta entry.
        code |= weighted[blendWeightCount > 5 ? 5 : blendWeightCount];
    } else {
        // The last beta carries the packed indices.
        const int betas = blendWeightCount + 1;
        code |= weighted[betas > 5 ? 5 : betas] | fvf::LastBetaUByte4;
    }
    if (normal)
        code |= fvf::Normal;
    if (pointSize)
        code |= fvf::PSize;
    if (diffuse)
        code |= fvf::Diffuse;
    if (specular)
        code |= fvf::Specular;
    // Clamped to 0..8 sets.
    const int sets = texCoordCount < 0 ? 0 : texCoordCount > 8 ? 8 : texCoordCount;
    code |= fvf::tex(uint32_t(sets));
    for (int i = 0; i < sets; ++i) {
        switch (texCoordSizes[i]) {
        case 1:
            code |= fvf::texCoordSize1(uint32_t(i));
            break;
        case 3:
            code |= fvf::texCoordSize3(uint32_t(i));
            break;
        case 4:
            code |= fvf::texCoordSize4(uint32_t(i));
            break;
        // Any size other than 1, 3 or 4 is encoded as two floats.
        default:
            code |= fvf::texCoordSize2(uint32_t(i));
            break;
        }
    }
    return code;
}
