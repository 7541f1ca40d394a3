/*
 * Hooks the device so each call increments a count per call kind and per (call, a, b), and records
 * the last value seen for each (call, a, b). The destructor sets the hook to null; clear empties
 * the maps and leaves the hook in place.
 */
#include "tests/support/DeviceCallCounter.h"

using namespace platform;

DeviceCallCounter::DeviceCallCounter(Device* device) : m_device(device)
{
    m_device->setCallHook([this](DeviceCall call, uint32_t a, uint32_t b, uint32_t value) {
        ++m_calls[call];
        ++m_byArgs[std::make_tuple(call, a, b)];
        m_values[std::make_tuple(call, a, b)] = value;
    });
}

DeviceCallCounter::~DeviceCallCounter() { m_device->setCallHook(nullptr); }

int DeviceCallCounter::count(DeviceCall call) const
{
    auto it = m_calls.find(call);
    return it == m_calls.end() ? 0 : it->second;
}

int DeviceCallCounter::count(DeviceCall call, uint32_t a) const
{
    // Sums the counts of every b recorded with this call and a, scanning the whole map.
    int n = 0;
    for (const auto& e : m_byArgs)
        if (std::get<0>(e.first) == call && std::get<1>(e.first) == a)
            n += e.second;
    return n;
}

int DeviceCallCounter::count(DeviceCall call, uint32_t a, uint32_t b) const
{
    auto it = m_byArgs.find(std::make_tuple(call, a, b));
    return it == m_byArgs.end() ? 0 : it->second;
}

uint32_t DeviceCallCounter::lastValue(DeviceCall call, uint32_t a, uint32_t b) const
{
    auto it = m_values.find(std::make_tuple(call, a, b));
    // An unseen combination also gives 0; count tells a recorded 0 from none.
    return it == m_values.end() ? 0 : it->second;
}

void DeviceCallCounter::clear()
{
    m_calls.clear();
    m_byArgs.clear();
    m_values.clear();
}
