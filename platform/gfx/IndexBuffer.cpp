#include "platform/gfx/IndexBuffer.h"

#include <epoxy/gl.h>

namespace platform {

IndexBuffer::IndexBuffer(Device* device) : GpuBuffer(device, GL_ELEMENT_ARRAY_BUFFER) {}

} // namespace platform
