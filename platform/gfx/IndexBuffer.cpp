#include "platform/gfx/IndexBuffer.h"

namespace platform {

IndexBuffer::IndexBuffer(Device* device) : GpuBuffer(device) {}

} // namespace platform
