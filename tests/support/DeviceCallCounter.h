#pragma once

#include "platform/gfx/Device.h"

#include <map>
#include <tuple>

// Counts the calls a device receives, per call and per (call, first argument). Installed on
// construction, removed on destruction. The only place where device calls are counted.
class DeviceCallCounter {
public:
    explicit DeviceCallCounter(platform::Device* device);
    ~DeviceCallCounter();
    DeviceCallCounter(const DeviceCallCounter&) = delete;
    DeviceCallCounter& operator=(const DeviceCallCounter&) = delete;

    int count(platform::DeviceCall call) const;
    int count(platform::DeviceCall call, uint32_t a) const;
    int count(platform::DeviceCall call, uint32_t a, uint32_t b) const;
    // The value of the last call with these arguments (0 when none).
    uint32_t lastValue(platform::DeviceCall call, uint32_t a, uint32_t b = 0) const;
    void clear();

private:
    platform::Device* m_device;
    std::map<platform::DeviceCall, int> m_calls;
    std::map<std::tuple<platform::DeviceCall, uint32_t, uint32_t>, int> m_byArgs;
    std::map<std::tuple<platform::DeviceCall, uint32_t, uint32_t>, uint32_t> m_values;
};
