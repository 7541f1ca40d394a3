/*
 * Writes and reads a Material record field by field; import must read in exactly the order
 * serialize writes, with the texture names last behind their count.
 */
#include "scene/mesh/Material.h"

#include "scene/mesh/RecordIO.h"

namespace {
// A String record is at least its length and the terminating zero.
constexpr int kMinStringRecord = 5;
} // namespace

void Material::serialize(wFile* file)
{
    name.serialize(file);
    diffuse.serialize(file);
    ambient.serialize(file);
    specular.serialize(file);
    emissive.serialize(file);
    recordIO::writeFloat(file, power);
    recordIO::writeFlag(file, lighting);
    recordIO::writeFlag(file, twoSided);
    recordIO::writeFlag(file, clearTextureStage);
    recordIO::writeInt(file, srcBlend);
    recordIO::writeInt(file, destBlend);
    recordIO::writeInt(file, blendOp);
    recordIO::writeInt(file, textureNames.getSize());
    for (String& textureName : textureNames)
        textureName.serialize(file);
}

void Material::import(wFile* file)
{
    name.import(file);
    diffuse.import(file);
    ambient.import(file);
    specular.import(file);
    emissive.import(file);
    power = recordIO::readFloat(file);
    lighting = recordIO::readFlag(file);
    twoSided = recordIO::readFlag(file);
    clearTextureStage = recordIO::readFlag(file);
    srcBlend = recordIO::readInt(file);
    destBlend = recordIO::readInt(file);
    blendOp = recordIO::readInt(file);
    // Emptied before the count is read, so a failed count leaves no texture names rather than
    // those of an earlier import.
    textureNames.setSize(0);
    const int n = recordIO::readCount(file, kMinStringRecord, "Material::import");
    if (n < 0)
        return;
    textureNames.setSize(n);
    // Stops as soon as the file reports damage; names not yet read stay default-constructed.
    for (int i = 0; i < n && !file->isDamaged(); ++i)
        textureNames[i].import(file);
}
