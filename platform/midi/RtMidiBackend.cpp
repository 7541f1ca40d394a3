#include "platform/midi/RtMidiBackend.h"

#include "platform/audio/AlsaMessages.h"
#include "platform/os/DebugOutput.h"

#include <alsa/asoundlib.h>
#include <rtmidi/RtMidi.h>

#include <exception>
#include <iostream>
#include <sstream>
#include <string>

namespace platform {

namespace {

const char* const clientName = "demoengine";

void reportFailure(const char* where, const std::exception& error)
{
    outputDebugString((std::string(where) + " - " + error.what()).c_str());
    outputDebugString("\n");
}

// RtMidi reports through exceptions; none may leave the platform layer.
class RtMidiInput : public MidiInput {
public:
    explicit RtMidiInput(std::unique_ptr<RtMidiIn> input) : m_input(std::move(input)) {}
    ~RtMidiInput() override
    {
        try {
            m_input->closePort();
        } catch (const std::exception&) {
        }
    }

    bool read(MidiEvent& event) override
    {
        try {
            std::vector<unsigned char> bytes;
            event.deltaSeconds = m_input->getMessage(&bytes);
            if (bytes.empty())
                return false;
            event.bytes.assign(bytes.begin(), bytes.end());
            return true;
        } catch (const std::exception& error) {
            reportFailure("RtMidiInput::read", error);
            return false;
        }
    }

private:
    std::unique_ptr<RtMidiIn> m_input;
};

// RtMidi writes to std::cerr what goes wrong before an error callback can be set (in its
// constructor): for as long as one lives, std::cerr goes to the debug output instead.
class CerrToLog {
public:
    CerrToLog() : m_previous(std::cerr.rdbuf(m_captured.rdbuf())) {}
    ~CerrToLog()
    {
        std::cerr.rdbuf(m_previous);
        std::istringstream lines(m_captured.str());
        std::string line;
        while (std::getline(lines, line)) {
            if (line.empty())
                continue;
            outputDebugString(("RtMidi - " + line).c_str());
            outputDebugString("\n");
        }
    }
    CerrToLog(const CerrToLog&) = delete;
    CerrToLog& operator=(const CerrToLog&) = delete;

private:
    std::ostringstream m_captured;
    std::streambuf* m_previous;
};

// Whether the sequencer RtMidi would open can be opened; the library's reason when not. Asked
// first, so that a machine without one costs RtMidi no complaint at all.
bool sequencerOpens(std::string& reason)
{
    routeAlsaMessagesToLog();
    snd_seq_t* sequencer = nullptr;
    const int result = snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, 0);
    if (result < 0) {
        reason = std::string("the ALSA sequencer does not open: ") + snd_strerror(result);
        return false;
    }
    snd_seq_close(sequencer);
    return true;
}

std::unique_ptr<RtMidiIn> makeInput()
{
    routeAlsaMessagesToLog();
    CerrToLog quiet;
    auto input = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, clientName, MidiBackend::kQueueLimit);
    // Without an error callback RtMidi throws for errors and prints warnings; keep both quiet
    // here and let the callers report.
    input->setErrorCallback([](RtMidiError::Type, const std::string& text, void*) {
        outputDebugString(("RtMidi - " + text).c_str());
        outputDebugString("\n");
    });
    return input;
}

} // namespace

bool RtMidiBackend::listInputPorts(std::vector<std::string>& names)
{
    names.clear();
    m_unavailable.clear();
    if (!sequencerOpens(m_unavailable))
        return false;
    try {
        std::unique_ptr<RtMidiIn> probe = makeInput();
        if (probe->getCurrentApi() != RtMidi::LINUX_ALSA)
            return false;
        const unsigned count = probe->getPortCount();
        for (unsigned i = 0; i < count; ++i)
            names.push_back(probe->getPortName(i));
        return true;
    } catch (const std::exception& error) {
        reportFailure("RtMidiBackend::listInputPorts", error);
        m_unavailable = error.what();
        names.clear();
        return false;
    }
}

std::unique_ptr<MidiInput> RtMidiBackend::openInputPort(unsigned index)
{
    try {
        std::unique_ptr<RtMidiIn> input = makeInput();
        if (index >= input->getPortCount())
            return nullptr;
        input->openPort(index, clientName);
        if (!input->isPortOpen())
            return nullptr;
        // SysEx, timing and active sensing are never used.
        input->ignoreTypes(true, true, true);
        return std::make_unique<RtMidiInput>(std::move(input));
    } catch (const std::exception& error) {
        reportFailure("RtMidiBackend::openInputPort", error);
        return nullptr;
    }
}

} // namespace platform
