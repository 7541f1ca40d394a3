/*
 * Walks the asset manifest, resolves each entry's path and sends the file to a checker chosen by
 * its extension: pictures, music, demo performances and scenes go through the engine's own
 * readers, and anything else is only opened and sized. Each checker returns an empty string when
 * the file passes, or a short description of the problem, which checkDataSet prefixes with the
 * path. A DebugCapture made fresh for each entry collects the boxes the engine raises while
 * reading, so reports from one file never count against the next.
 */
#include "tests/datagen/DataSetCheck.h"

#include "app/DemoFile.h"
#include "app/SoundSystem.h"
#include "core/FileIO.h"
#include "core/Image.h"
#include "core/wFile.h"
#include "scene/MeshContainer.h"
#include "scene/vrml/VrmlImport.h"
#include "tests/support/DebugCapture.h"
#include "tools/datagen/AssetManifest.h"

#include <cstring>
#include <vector>

namespace {

// What the engine reported while reading (fatal errors show a box).
std::string fatalText(const DebugCapture& capture)
{
    // Joins the box texts with "; " (two boxes "a" and "b" give "a; b"); with no box the result is
    // empty, and callers treat that as success.
    std::string text;
    for (const DebugCapture::Box& box : capture.boxes())
        text += (text.empty() ? "" : "; ") + box.text;
    return text;
}

std::string checkPicture(const AssetEntry& entry, const DebugCapture& capture)
{
    SmartPtr<Image> image = loadImage(entry.name, nullptr);
    // Reports are checked before the image itself, so a report fails the picture even when an
    // image came back.
    const std::string fatal = fatalText(capture);
    if (!fatal.empty())
        return "unreadable picture (" + fatal + ")";
    // A null image, or one only a pixel wide or high, fails as well.
    if (!image || image->getWidth() < 2 || image->getHeight() < 2)
        return "unreadable picture";
    return "";
}

// The player itself: it must find the file, open the decoder and fill its first second
// with sound.
std::string checkMusic(const AssetEntry& entry, const DebugCapture& capture)
{
    SoundSystem sound;
    sound.setUseDevice(false);
    sound.selectDriver(1);
    sound.init(nullptr);
    sound.setMP3Source(entry.name);
    // The capture's text may be empty here, which gives a message ending in "()".
    if (!sound.isLoaded())
        return "music not loaded (" + fatalText(capture) + ")";
    sound.play();
    platform::SoundBuffer* buffer = sound.getBuffer();
    // Samples are 16-bit, so the buffer's byte size halved gives their count; the read below still
    // asks for the full byte size.
    std::vector<std::int16_t> samples(buffer->size() / 2);
    bool heard = false;
    // A failed read leaves heard false, so it reports silence rather than a separate error; the
    // first nonzero sample ends the scan.
    if (buffer->read(0, samples.data(), buffer->size())) {
        for (std::size_t i = 0; i < samples.size() && !heard; ++i)
            heard = samples[i] != 0;
    }
    sound.shutdown();
    return heard ? "" : "music does not decode (silence)";
}

std::string checkPerformance(const std::string& path)
{
    wFile file(path.c_str(), false);
    if (!file.isOpen())
        return "demo file does not open";
    DemoFile demo;
    demo.import(&file);
    // Damage is only known after import has tried to read the file, so this check must follow it.
    if (file.isDamaged())
        return "damaged demo file";
    // A file that imports cleanly but holds no messages still fails.
    if (demo.getMessageCount() == 0)
        return "empty demo file";
    return "";
}

// The scene reader and builder themselves: the scene must read without a report and give
// meshes with triangles.
std::string checkScene(const AssetEntry& entry, const DebugCapture& capture)
{
    VrmlImport reader(nullptr);
    reader.loadVrml(entry.name);
    SmartPtr<MeshContainer> scene(reader.createMeshContainer());
    const std::string fatal = fatalText(capture);
    if (!fatal.empty())
        return "unreadable scene (" + fatal + ")";
    int triangles = 0;
    // Null mesh slots are skipped; a single triangle in any mesh is enough to pass.
    for (int i = 0; i < scene->getOneMeshCount(); ++i)
        if (scene->getMesh(i))
            triangles += scene->getMesh(i)->getTriangleCount();
    return triangles > 0 ? "" : "scene without triangles";
}

std::string checkRawBytes(const std::string& path)
{
    wFile file(path.c_str(), false);
    if (!file.isOpen())
        return "does not open";
    // Opening alone is not enough: a zero-byte file fails as "empty".
    return file.size() == 0 ? "empty" : "";
}

} // namespace

std::vector<std::string> checkDataSet()
{
    std::vector<std::string> problems;
    for (int i = 0; i < AssetManifest::count(); ++i) {
        const AssetEntry& entry = AssetManifest::entry(i);
        bool exists = false;
        // makePath reports through exists whether the file is there; a missing file is recorded
        // and gets no further checks.
        const std::string path = makePath(entry.name, entry.extension, entry.category, &exists).getCString();
        if (!exists) {
            problems.push_back(path + ": missing");
            continue;
        }
        // Made inside the loop so each entry starts with no boxes.
        DebugCapture capture;
        std::string problem;
        const std::string extension = entry.extension;
        // Extensions are compared exactly, so any other extension falls through to the raw-byte
        // check.
        if (extension == "jpg")
            problem = checkPicture(entry, capture);
        else if (extension == "ogg")
            problem = checkMusic(entry, capture);
        else if (extension == "dmo")
            problem = checkPerformance(path);
        else if (extension == "wrl")
            problem = checkScene(entry, capture);
        else
            // Character maps are raw bytes.
            problem = checkRawBytes(path);
        if (!problem.empty())
            problems.push_back(path + ": " + problem);
    }
    return problems;
}
