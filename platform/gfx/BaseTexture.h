#pragma once

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Resource.h"

#include <vector>

namespace platform {

class Surface;

// What a texture stage can hold: a 2D texture or a cube texture.
class BaseTexture : public Resource {
public:
    enum class Kind { Texture2D, Cube };

    Kind kind() const { return m_kind; }
    uint32_t getLevelCount() const { return m_levels; }
    Format format() const { return m_format; }
    Pool pool() const { return m_pool; }
    uint32_t usage() const { return m_usage; }
    // GL texture name; 0 for system-memory textures, which live on the CPU only.
    unsigned glName() const { return m_gl; }

protected:
    friend class Device;
    BaseTexture(Device* device, Kind kind) : Resource(device), m_kind(kind) {}
    // Deletes the surfaces and the GL texture (textures own their surfaces).
    ~BaseTexture() override;
    void detach() override;

    Kind m_kind;
    uint32_t m_levels = 0;
    Format m_format = Format::Unknown;
    Pool m_pool = Pool::Managed;
    uint32_t m_usage = 0;
    unsigned m_gl = 0;
    std::vector<Surface*> m_surfaces; // by level; a cube texture's by face * levels + level
};

} // namespace platform
