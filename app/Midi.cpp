#include "app/Midi.h"

#include "core/Debug.h"
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/wContainer.h"
#include "core/wFile.h"
#include "platform/midi/MidiBackend.h"
#include "platform/win/MessageBox.h"

#include <cstdio>
#include <string>
#include <vector>

Midi::Midi() = default;

Midi::~Midi()
{
    saveDemo();
    ports.clear();
}

void Midi::setDemoFileName(const String& name)
{
    demoPath = makePath(name, "dmo", "demo");
}

void Midi::init()
{
    getInPorts();
    // RtMidi ports take input as soon as they are open: nothing to activate.
}

namespace {

// ALSA names a port "client:port N:M", the client and port numbers last; the numbers change
// between boots and with the order devices are plugged in. The name without them.
std::string withoutAddress(const std::string& name)
{
    std::size_t end = name.size();
    std::size_t digits = end;
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    if (digits == end || digits == 0 || name[digits - 1] != ':')
        return name;
    std::size_t colon = digits - 1;
    std::size_t client = colon;
    while (client > 0 && name[client - 1] >= '0' && name[client - 1] <= '9')
        --client;
    if (client == colon || client == 0 || name[client - 1] != ' ')
        return name;
    return name.substr(0, client - 1);
}

} // namespace

void Midi::getInPorts()
{
    const String wanted = demoConfig.getString("midiInputPort");
    platform::MidiBackend& backend = platform::MidiBackend::current();
    std::vector<std::string> names;
    if (!backend.listInputPorts(names)) {
        // No sequencer on this machine: like a controller that is not plugged in, but live
        // MIDI was asked for, so the user hears of it.
        const std::string reason = backend.unavailableReason();
        userWarning(String("Midi::getInPorts - no MIDI system, no input port opened") +
                    (reason.empty() ? String() : String(" (") + reason.c_str() + ")"));
        return;
    }
    const std::string exact = wanted.getCString();
    bool anyExact = false;
    std::string list;
    for (const std::string& name : names) {
        debugOutput((String("found port:") + name.c_str()).getCString());
        anyExact = anyExact || name == exact;
        list += (list.empty() ? "\"" : ", \"") + name + "\"";
    }
    // The exact name first; failing that, the same device under other client:port numbers.
    const std::string loose = withoutAddress(exact);
    for (unsigned i = 0; i < names.size(); ++i) {
        const bool matches = anyExact ? names[i] == exact : !loose.empty() && withoutAddress(names[i]) == loose;
        if (!matches)
            continue;
        debugOutput((String("using port:") + names[i].c_str()).getCString());
        std::unique_ptr<platform::MidiInput> input = backend.openInputPort(i);
        if (!input) {
            fatalError("Midi::getInPorts - couldn't create inPort");
            continue;
        }
        ports.add(SmartPtr<MidiPort>(new MidiPort(this, static_cast<int>(i), std::move(input))));
    }
    if (ports.getSize() == 0) {
        debugLine("Midi::getInPorts", (String("no input port matches midiInputPort \"") + wanted + "\"; the ports are: " +
                                       (list.empty() ? std::string("none") : list).c_str()));
    }
}

void Midi::loadDemo()
{
    replaying = true;
    demo.clear();
    wFile file;
    file.open(demoPath, false, true);
    if (!file.isOpen()) {
        // A file that is there but cannot be unpacked is not the same news as none at all.
        userFileWarning("Midi::loadDemo",
                        String(file.isTooLarge()        ? "damaged demo file, it unpacks past the 20 MB a demo file may "
                                                          "hold; nothing to replay:"
                               : fileExists(demoPath) ? "damaged demo file, nothing to replay:"
                                                      : "no demo file, nothing to replay:") +
                            demoPath);
        return;
    }
    demo.import(&file);
    file.close();
    if (file.isDamaged())
        userFileWarning("Midi::loadDemo", String("damaged demo file, replaying the whole records in it:(") +
                                              demo.getMessageCount() + ") " + demoPath);
    ports.add(SmartPtr<MidiPort>(new MidiPort(this, 0, nullptr)));
}

void Midi::saveDemo()
{
    if (replaying || saved || !demoConfig.getBool("saveDemo"))
        return;
    if (ports.getSize() == 0) {
        debugLine("Midi::saveDemo", "no input port was open, the demo file stays as it is");
        return;
    }
    saved = true;
    // A file the program could not load again would lose the whole performance: the part that
    // fits is saved.
    const int recorded = demo.getMessageCount();
    if (recorded > DemoFile::kMaxSavedMessages) {
        char until[32];
        std::snprintf(until, sizeof until, "%.1f", double(demo.getMessage(DemoFile::kMaxSavedMessages).time));
        userFileWarning(String("Midi::saveDemo - the performance holds ") + recorded +
                        " messages, more than a demo file loads (" + DemoFile::kMaxSavedMessages +
                        ", 20 MB); the first are saved, the last " + (recorded - DemoFile::kMaxSavedMessages) +
                        " (from " + until + " s on) left out");
    }
    // A demo folder that is not there yet is made, as long as it lies in the program's own.
    createFolderWithin(demoPath.getPath(), baseDirectory);
    if (writeDemo(demoPath)) {
        addFileToContainer(demoPath);
        return;
    }
    // A performance is played once: rather than lose it, it goes where it can be written.
    const String fileName = demoPath.getBaseName() + "." + demoPath.getExtension();
    String tried = demoPath;
    for (const String& folder : {currentDirectory(), homeDirectory()}) {
        if (folder.isEmpty())
            continue;
        const String fallback = folder + fileName;
        if (writeDemo(fallback)) {
            reportDemoSave(String("Midi::saveDemo - the performance could not be saved as ") + demoPath + "; it was saved as " +
                           fallback);
            return;
        }
        tried += String(", ") + fallback;
    }
    reportDemoSave(String("Midi::saveDemo - the performance could not be saved; tried ") + tried);
}

bool Midi::writeDemo(const String& path)
{
    // wFile saves through SafeFile: the new file is synced and renamed over the old one, so
    // neither a kill nor a power cut leaves half a performance (or none) behind.
    wFile file;
    file.open(path, true);
    if (!file.isOpen())
        return false;
    demo.serialize(&file);
    file.close();
    return file.wasSaved();
}

void Midi::reportDemoSave(const String& text)
{
    // Shown at exit; on stderr too, where a headless run's user reads it.
    userFileWarning(text);
    platform::messageBox(text.getCString(), "Demo file", platform::MB_OK | platform::MB_ICONWARNING);
}

MidiPort* Midi::getPort(int i) const
{
    return i >= 0 && i < ports.getSize() ? ports[i].get() : nullptr;
}

float Midi::getFader(int, int i) const
{
    MidiPort* port = getPort(0);
    return port ? port->getFader(i) : 0.0f;
}

int Midi::getCurrentNote() const
{
    MidiPort* port = getPort(0);
    return port ? port->getCurrentNote() : 0;
}

int Midi::getNoteState(int i) const
{
    if (i < 0 || i >= MidiPort::kNoteSlotCount)
        return -1;
    MidiPort* port = getPort(0);
    return port ? port->getNoteState(i) : 0;
}
