/*
 * Ports are shared between the backend and opened inputs, so an Input keeps its port alive. Each
 * port has its own mutex and queue: send queues under the port lock, and Input::read pops the
 * oldest event under it.
 */
#include "platform/midi/MemoryMidiBackend.h"

namespace platform {

struct MemoryMidiBackend::Port {
    std::string name;
    std::mutex mutex;
    std::deque<MidiEvent> queue;
    unsigned opened = 0;
};

class MemoryMidiBackend::Input : public MidiInput {
public:
    explicit Input(std::shared_ptr<Port> port) : m_port(std::move(port)) {}
    bool read(MidiEvent& event) override
    {
        std::lock_guard<std::mutex> lock(m_port->mutex);
        if (m_port->queue.empty())
            return false;
        // The event is removed, so of two inputs on one port only the first reader gets it.
        event = std::move(m_port->queue.front());
        m_port->queue.pop_front();
        return true;
    }

private:
    std::shared_ptr<Port> m_port;
};

MemoryMidiBackend::MemoryMidiBackend() = default;
MemoryMidiBackend::~MemoryMidiBackend() = default;

unsigned MemoryMidiBackend::addPort(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto port = std::make_shared<Port>();
    port->name = name;
    m_ports.push_back(std::move(port));
    // Ports are never removed, so an index stays valid for the backend's life.
    return static_cast<unsigned>(m_ports.size() - 1);
}

void MemoryMidiBackend::send(unsigned port, std::vector<std::uint8_t> bytes, double deltaSeconds)
{
    std::shared_ptr<Port> target;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (port >= m_ports.size())
            return;
        // The backend lock is released before the port lock is taken, so the two locks are never
        // held together.
        target = m_ports[port];
    }
    std::lock_guard<std::mutex> lock(target->mutex);
    // At kQueueLimit events the new one is dropped, not the oldest.
    if (target->queue.size() >= kQueueLimit)
        return;
    MidiEvent event;
    event.deltaSeconds = deltaSeconds;
    event.bytes = std::move(bytes);
    target->queue.push_back(std::move(event));
}

void MemoryMidiBackend::setAvailable(bool available)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_available = available;
}

unsigned MemoryMidiBackend::openCount(unsigned port) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unknown port reports 0 opens.
    return port < m_ports.size() ? m_ports[port]->opened : 0;
}

bool MemoryMidiBackend::listInputPorts(std::vector<std::string>& names)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    names.clear();
    // names is cleared first, so it is empty on failure.
    if (!m_available)
        return false;
    for (const auto& port : m_ports)
        names.push_back(port->name);
    return true;
}

std::unique_ptr<MidiInput> MemoryMidiBackend::openInputPort(unsigned index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_available || index >= m_ports.size())
        return nullptr;
    // Counted on each successful open, even if the returned input is dropped at once.
    ++m_ports[index]->opened;
    return std::make_unique<Input>(m_ports[index]);
}

} // namespace platform
