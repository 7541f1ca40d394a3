#pragma once

#include "app/DemoFile.h"
#include "app/MidiPort.h"
#include "core/Array.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"

// MIDI input of the production: either live from the input port(s) named by the
// configuration's midiInputPort, recorded into a performance that is written to the demo
// file at the end, or replayed from that file by a port without a device. Port 0 is the one
// the application polls.
class Midi : public Object {
public:
    Midi();
    // Saves the performance (see saveDemo), then lets the ports go.
    ~Midi() override;

    // The demo file: name.dmo in the "demo" category.
    void setDemoFileName(const String& name);
    // Live mode: opens every input port whose name equals midiInputPort exactly.
    void init();
    // Replay mode: loads the demo file and adds the replay port as port 0. A missing file
    // gives an empty replay: no port, so the main part keeps its own state.
    void loadDemo();
    // Live runs with saveDemo set write the performance. A run that opened no input port
    // keeps whatever demo file exists: it has nothing to record. A missing demo folder below
    // the base directory is made; when the file still cannot be written there, it is saved
    // under its name in the current folder, else in the home folder, and a message box (a
    // log line headless) says where, or that it was lost.
    void saveDemo();

    MidiPort* getPort(int i) const;
    int getPortCount() const { return ports.getSize(); }
    // Port 0's state (the port argument is not used); neutral values without a port.
    float getFader(int port, int i) const;
    int getCurrentNote() const;
    int getNoteState(int i) const;

    DemoFile& getDemoFile() { return demo; }
    bool isReplaying() const { return replaying; }
    const String& getDemoFilePath() const { return demoPath; }

private:
    void getInPorts();
    // True when the whole performance is on disk at path.
    bool writeDemo(const String& path);
    void reportDemoSave(const String& text);

    Array<SmartPtr<MidiPort>> ports;
    bool replaying = false;
    bool saved = false;
    DemoFile demo;
    String demoPath;
};
