#include "core/FileRequester.h"
#include "core/Image.h"
#include "core/wFile.h"

#include "tests/core/FileLayerFixture.h"
#include "tests/support/SaveInterruption.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

// Four colour quadrants, big enough that block artefacts stay away from the probes.
Rgb quadrant(int x, int y, int w, int h)
{
    static const Rgb colors[4] = {{220, 30, 40}, {20, 200, 60}, {30, 60, 210}, {240, 230, 20}};
    return colors[(x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0)];
}

std::string ppm(int w, int h)
{
    std::string out = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb c = quadrant(x, y, w, h);
            out += static_cast<char>(c.r);
            out += static_cast<char>(c.g);
            out += static_cast<char>(c.b);
        }
    return out;
}

// Quadrants on top, noise below: the bottom holds most of the coded bytes.
std::string noisyPpm(int w, int h)
{
    std::string out = ppm(w, h);
    std::size_t start = out.size() - std::size_t(w) * h * 3;
    unsigned state = 1;
    for (std::size_t i = start + std::size_t(w) * (h / 2) * 3; i < out.size(); ++i) {
        state = state * 1103515245u + 12345u;
        out[i] = static_cast<char>(state >> 16);
    }
    return out;
}

int run(const std::string& command)
{
    return std::system(command.c_str());
}

void expectNear(std::uint32_t pixel, Rgb c, int tolerance, const std::string& where)
{
    EXPECT_EQ(pixel >> 24, 0xFFu) << where;
    EXPECT_NEAR(int((pixel >> 16) & 0xFF), c.r, tolerance) << where;
    EXPECT_NEAR(int((pixel >> 8) & 0xFF), c.g, tolerance) << where;
    EXPECT_NEAR(int(pixel & 0xFF), c.b, tolerance) << where;
}

} // namespace

class JpegTest : public FileLayerFixture {
protected:
    void SetUp() override
    {
        FileLayerFixture::SetUp();
        config("texturePath \"textures/\"");
    }

    // A JPEG made by libjpeg-turbo's cjpeg from a picture of our own.
    std::string encodeWithCjpeg(const std::string& name, const std::string& picture, const std::string& options = "")
    {
        dir.write("in.pnm", picture);
        std::string out = dir.file("textures/" + name + ".jpg");
        EXPECT_EQ(run("cjpeg -quality 95 " + options + " -outfile '" + out + "' '" + dir.path() + "in.pnm'"), 0);
        return out;
    }
};

TEST_F(JpegTest, LoadsAColorJpegFromAnotherEncoder)
{
    encodeWithCjpeg("quad", ppm(64, 48));
    Image image;
    image.loadJPG("quad");
    ASSERT_EQ(image.getWidth(), 64);
    ASSERT_EQ(image.getHeight(), 48);
    for (int y : {5, 40})
        for (int x : {5, 60})
            expectNear(image.getPixels()[y * 64 + x], quadrant(x, y, 64, 48), 8,
                       std::to_string(x) + "," + std::to_string(y));
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(JpegTest, GreyscaleLoadsAsEqualChannelsAndOpaqueAlpha)
{
    std::string pgm = "P5\n3 2\n255\n";
    const int levels[6] = {0, 60, 120, 180, 240, 255};
    for (int v : levels)
        pgm += static_cast<char>(v);
    encodeWithCjpeg("grey", pgm);
    Image image;
    image.loadJPG("grey");
    ASSERT_EQ(image.getWidth(), 3);
    ASSERT_EQ(image.getHeight(), 2);
    for (int i = 0; i < 6; ++i) {
        std::uint32_t p = image.getPixels()[i];
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF);
        EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);
        EXPECT_NEAR(int(p & 0xFF), levels[i], 12) << i; // the grey level itself, within coding loss
    }
}

TEST_F(JpegTest, ATruncatedFileDecodesAsFarAsItGoes)
{
    std::string path = encodeWithCjpeg("cut", noisyPpm(64, 64));
    std::string whole = readWholeFile(path);
    writeWholeFile(path, whole.substr(0, whole.size() / 2));
    Image image;
    image.loadJPG("cut");
    EXPECT_EQ(image.getWidth(), 64);
    EXPECT_EQ(image.getHeight(), 64);
    expectNear(image.getPixels()[2 * 64 + 2], quadrant(2, 2, 64, 64), 8, "top row");
    // One line for the user, naming the file and the scene that uses it.
    EXPECT_EQ(capture.userLines(), std::vector<std::string>{"Image::loadJPG - damaged picture, shown as far as it "
                                                            "reads: " + path + " (Premature end of JPEG file)"});
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(JpegTest, BrokenFilesReportThroughTheJumpPointAndKeepTheImage)
{
    dir.write("textures/noise.jpg", "this is not a jpeg at all");
    dir.write("textures/empty.jpg", "");
    dir.write("textures/png.jpg", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0'));
    dir.write("textures/bytes.jpg", std::string(64, '\x01') + "\x02");
    Image image;
    image.allocate(2, 2);
    image.fill(0xFF00FF00u);
    // What the file is, in the words every reader uses; the library's own where the bytes
    // say nothing more than that they are no text.
    const char* const causes[][2] = {{"noise", "it is text"},
                                     {"empty", "Empty input file"},
                                     {"png", "it is a PNG picture"},
                                     {"bytes", "Not a JPEG file: starts with 0x01 0x01"}};
    for (const auto& cause : causes) {
        const char* name = cause[0];
        capture.clear();
        {
            FileRequester requester("the scene /scenes/savanna.wrl");
            image.loadJPG(name);
        }
        ASSERT_EQ(capture.boxes().size(), 2u) << name;
        EXPECT_EQ(capture.boxes()[0].caption, "JPEG Fatal Error") << name;
        EXPECT_EQ(capture.boxes()[1].text, "Image::loadJPG - not a JPEG picture it can read: " + dir.path() + "textures/" +
                                               name + ".jpg (" + cause[1] + ") by the scene /scenes/savanna.wrl")
            << name;
        EXPECT_EQ(image.getWidth(), 2);
        EXPECT_EQ(image.getPixels()[3], 0xFF00FF00u);
    }
    capture.clear();
    image.loadJPG("missing");
    EXPECT_EQ(image.getPixels()[0], 0xFF00FF00u);
    // The report names the file looked for, the key its folder comes from, and who wanted it
    // while something names itself.
    const std::string missing = "Image::loadJPG - file not found:missing, looked for as " + dir.path() +
                                "textures/missing.jpg (texturePath \"textures/\")";
    EXPECT_EQ(boxTexts(), std::vector<std::string>{missing});
    capture.clear();
    {
        FileRequester requester("the scene /scenes/savanna.wrl");
        image.loadJPG("missing");
    }
    image.loadJPG("missing");
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{missing + " by the scene /scenes/savanna.wrl", missing}));
}

TEST_F(JpegTest, LoadsFromTheContainerWhenTheDiskHasNone)
{
    std::string jpeg = readWholeFile(encodeWithCjpeg("boxed", ppm(16, 16)));
    std::remove((dir.path() + "textures/boxed.jpg").c_str());
    auto u32 = [](std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    std::string content = u32(1) + u32(18) + std::string("textures/boxed.jpg") + '\0' +
                          u32(static_cast<std::int32_t>(jpeg.size())) + jpeg;
    {
        wFile file((dir.path() + "data.pkd").c_str(), true);
        file.write(content.data(), static_cast<unsigned>(content.size()));
    }
    config("texturePath \"textures/\" useContainer true");
    demoContainer.init("data", false);
    ASSERT_EQ(demoContainer.getEntryCount(), 1);
    Image image;
    image.loadJPG("boxed");
    EXPECT_EQ(image.getWidth(), 16);
    expectNear(image.getPixels()[0], quadrant(0, 0, 16, 16), 8, "from container");
}

TEST_F(JpegTest, SavedJpegsReadBackWithAnotherDecoder)
{
    Image image;
    image.allocate(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            Rgb c = quadrant(x, y, 512, 512);
            image.getPixels()[y * 512 + x] = 0x7F000000u | std::uint32_t(c.r << 16 | c.g << 8 | c.b);
        }
    {
        WorkingDirectory cwd(dir.path());
        image.saveJPG("shot", 90);
    }
    ASSERT_TRUE(dir.exists("shot.jpg"));
    ASSERT_EQ(run("djpeg -pnm -outfile '" + dir.path() + "shot.ppm' '" + dir.path() + "shot.jpg'"), 0);
    std::string decoded = dir.read("shot.ppm");
    std::istringstream header(decoded);
    std::string magic;
    int w = 0, h = 0, max = 0;
    header >> magic >> w >> h >> max;
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 512);
    std::size_t start = decoded.size() - 512u * 512u * 3u;
    for (int y : {10, 500})
        for (int x : {10, 500}) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(decoded.data() + start + (y * 512 + x) * 3);
            expectNear(0xFF000000u | std::uint32_t(p[0] << 16 | p[1] << 8 | p[2]), quadrant(x, y, 512, 512), 8, "djpeg");
        }
    // And through our own loader (name relative to the base directory's texture folder).
    config("texturePath \"\"");
    Image back;
    back.loadJPG("shot");
    EXPECT_EQ(back.getWidth(), 512);
    expectNear(back.getPixels()[10 * 512 + 500], quadrant(500, 10, 512, 512), 8, "reload");
}

TEST_F(JpegTest, FramesAreSavedWholeThroughTheirLinksKeepingTheirMode)
{
    Image image;
    image.allocate(64, 64);
    image.fill(0xFF2040C0u);
    dir.write("frames/real.jpg", "old frame");
    ASSERT_EQ(::chmod((dir.path() + "frames/real.jpg").c_str(), 0640), 0);
    ASSERT_EQ(::symlink("frames/real.jpg", (dir.path() + "frame00001.jpg").c_str()), 0);
    auto files = [this] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
            names.push_back(entry.path().lexically_relative(dir.path()).string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> expected = {"frame00001.jpg", "frames", "frames/real.jpg"};
    WorkingDirectory cwd(dir.path());

    // Killed after the frame is written and synced, before it replaces the old one.
    ASSERT_TRUE(killSaveAt(SafeFile::Step::Rename, 1, [&] { image.saveJPG("frame00001", 90); }));
    EXPECT_EQ(dir.read("frames/real.jpg"), "old frame");
    // A frame that cannot be synced is not put in place.
    SafeFile::setStepHook([](SafeFile::Step step, const char*) { return step == SafeFile::Step::SyncFile ? EIO : 0; });
    image.saveJPG("frame00001", 90);
    SafeFile::setStepHook(nullptr);
    EXPECT_EQ(dir.read("frames/real.jpg"), "old frame");
    EXPECT_TRUE(capture.contains("SafeFile::save - couldn't save [frame00001.jpg]: syncing the file failed: "
                                 "Input/output error; the file on disk is unchanged"));
    // ... and a frame that cannot be written ends the run.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"JpegFile : Can't write frame00001.jpg (syncing the file failed: "
                                                   "Input/output error)"});
    capture.clear();
    EXPECT_EQ(files(), expected);

    image.saveJPG("frame00001", 90);
    struct stat link;
    ASSERT_EQ(::lstat("frame00001.jpg", &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    const std::string frame = dir.read("frames/real.jpg");
    ASSERT_GT(frame.size(), 4u);
    EXPECT_EQ(frame.substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(frame.substr(frame.size() - 2), "\xFF\xD9") << "a whole JPEG";
    struct stat real;
    ASSERT_EQ(::stat("frames/real.jpg", &real), 0);
    EXPECT_EQ(real.st_mode & 0777, 0640u);
    EXPECT_EQ(files(), expected);
    EXPECT_TRUE(capture.boxes().empty());
}

// A frame lost anywhere in its save is as fatal as one whose file cannot be made; only a
// folder that cannot be synced once the frame stands under its name is a logged line.
TEST_F(JpegTest, AFrameThatCannotBeSavedWholeIsFatal)
{
    struct Case {
        SafeFile::Step step;
        const char* box; // empty: saved, no box
    } cases[] = {
        {SafeFile::Step::Create, "JpegFile : Can't open frame00001.jpg (creating the temporary file failed: Input/output error)"},
        {SafeFile::Step::SyncFile,
         "JpegFile : Can't write frame00001.jpg (syncing the file failed: Input/output error)"},
        {SafeFile::Step::Rename,
         "JpegFile : Can't write frame00001.jpg (renaming it over the old file failed: Input/output error)"},
        {SafeFile::Step::SyncFolder, ""},
    };
    Image image;
    image.allocate(32, 32);
    image.fill(0xFF2040C0u);
    WorkingDirectory cwd(dir.path());
    static SafeFile::Step failing;
    for (const Case& c : cases) {
        const int step = int(c.step);
        dir.write("frame00001.jpg", "old frame");
        capture.clear();
        failing = c.step;
        SafeFile::setStepHook([](SafeFile::Step s, const char*) { return s == failing ? EIO : 0; });
        const bool saved = image.saveJPG("frame00001", 90);
        SafeFile::setStepHook(nullptr);
        const bool lost = *c.box != 0;
        EXPECT_EQ(saved, !lost) << step;
        EXPECT_EQ(boxTexts(), lost ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << step;
        EXPECT_EQ(dir.read("frame00001.jpg") == "old frame", lost) << step;
    }
    EXPECT_TRUE(capture.contains("SafeFile::commit - saved [frame00001.jpg] but syncing its folder failed: "
                                 "Input/output error; a power cut may still lose it"));
}

// A folder that cannot take the file: the report names the file and the system's cause, on
// one line, for a screenshot (saveJPG) and for render-out's writer (writeJPGFile) alike. A
// read-only file system cannot be made here (the tests may run as root, whom a folder's mode
// does not stop): its errno is handed to the file's creation through the save's step hook.
TEST_F(JpegTest, AFolderThatCannotTakeTheFileNamesTheCause)
{
    struct Case {
        const char* name;
        int injected;
        const char* cause;
    } cases[] = {
        {"nosuch/shot", 0, "opening its folder failed: No such file or directory"},
        {"plain/shot", 0, "opening its folder failed: Not a directory"},
        {"shot", EROFS, "creating the temporary file failed: Read-only file system"},
    };
    Image image;
    image.allocate(16, 16);
    image.fill(0xFF336699u);
    dir.write("plain", "a file, not a folder");
    WorkingDirectory cwd(dir.path());
    static int injected;
    for (const Case& c : cases) {
        capture.clear();
        injected = c.injected;
        SafeFile::setStepHook([](SafeFile::Step step, const char*) { return step == SafeFile::Step::Create ? injected : 0; });
        const bool saved = image.saveJPG(c.name, 90);
        const String quiet = image.writeJPGFile(String(c.name) + ".jpg", 90);
        SafeFile::setStepHook(nullptr);
        const std::string text = std::string("JpegFile : Can't open ") + c.name + ".jpg (" + c.cause + ")";
        EXPECT_FALSE(saved) << c.name;
        EXPECT_EQ(boxTexts(), std::vector<std::string>{text}) << c.name;
        EXPECT_EQ(capture.userLines(), std::vector<std::string>{text}) << "on stderr, one line";
        EXPECT_EQ(std::string(quiet.getCString()), text);
    }
    EXPECT_EQ(folderEntries(dir.path()), (std::set<std::string>{"plain"}));
}

// A full disk shows in the encoder's own writes: the report names the file and the cause, in
// the encoder's words and the system's, whether the bytes fill the write buffer (a large
// frame) or only the last write at the end (a small one). The old file stays, no temporary.
TEST_F(JpegTest, AFullDiskNamesTheFileAndTheCause)
{
    static const char* const kCause = "Output file write error --- out of disk space?; writing failed: No space left on device";
    struct Case {
        int side;
        bool noisy;
    } cases[] = {{16, false}, {512, true}};
    WorkingDirectory cwd(dir.path());
    for (const Case& c : cases) {
        Image image;
        image.allocate(c.side, c.side);
        unsigned state = 7;
        for (int i = 0; i < c.side * c.side; ++i) {
            state = state * 1103515245u + 12345u;
            image.getPixels()[i] = c.noisy ? 0xFF000000u | (state >> 8) : 0xFF336699u;
        }
        dir.write("frame00001.jpg", "old frame");
        capture.clear();
        SafeFile::setStepHook([](SafeFile::Step step, const char*) { return step == SafeFile::Step::Write ? ENOSPC : 0; });
        const bool saved = image.saveJPG("frame00001", 90);
        const String quiet = image.writeJPGFile("frame00002.jpg", 90);
        SafeFile::setStepHook(nullptr);
        EXPECT_FALSE(saved) << c.side;
        const std::string text = std::string("JpegFile : Can't write frame00001.jpg (") + kCause + ")";
        ASSERT_EQ(capture.boxes().size(), 3u) << c.side;
        EXPECT_EQ(capture.boxes()[0].caption, "JPEG Fatal Error") << c.side;
        EXPECT_EQ(capture.boxes()[0].text, "Output file write error --- out of disk space?") << c.side;
        EXPECT_EQ(capture.boxes()[1].text, text) << c.side;
        EXPECT_EQ(capture.userCount(text), 1) << "on stderr, once, one line";
        // The frame writer's path: the same text, no fatal report of its own.
        EXPECT_EQ(std::string(quiet.getCString()), std::string("JpegFile : Can't write frame00002.jpg (") + kCause + ")");
        EXPECT_EQ(capture.boxes()[2].caption, "JPEG Fatal Error") << c.side;
        EXPECT_EQ(dir.read("frame00001.jpg"), "old frame") << c.side;
        EXPECT_FALSE(dir.exists("frame00002.jpg")) << c.side;
        EXPECT_TRUE(capture.contains(std::string("SafeFile::save - couldn't save [frame00001.jpg]: ") + kCause +
                                     "; the file on disk is unchanged"))
            << c.side;
    }
    for (const std::string& entry : folderEntries(dir.path()))
        EXPECT_EQ(entry.find(".saving-"), std::string::npos) << entry;
}

TEST_F(JpegTest, LoadImageCombinesColorAndAlpha)
{
    encodeWithCjpeg("colour", ppm(8, 8));
    std::string black = "P5\n4 4\n255\n" + std::string(16, '\0');
    encodeWithCjpeg("alpha", black);
    SmartPtr<Image> plain = loadImage("colour", nullptr);
    ASSERT_EQ(plain->getWidth(), 8);
    EXPECT_EQ(plain->getPixels()[0] >> 24, 0xFFu);
    String alphaName("alpha");
    SmartPtr<Image> combined = loadImage("colour", &alphaName, 16, 4);
    ASSERT_EQ(combined->getWidth(), 16);
    ASSERT_EQ(combined->getHeight(), 4);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(combined->getPixels()[i] >> 24, 0u);
    expectNear(combined->getPixels()[0] | 0xFF000000u, quadrant(0, 0, 8, 8), 8, "scaled colour");

    // A missing picture still gives a defined, opaque black one.
    SmartPtr<Image> missing = loadImage("nothing", nullptr);
    ASSERT_EQ(missing->getWidth(), 1);
    EXPECT_EQ(missing->getPixels()[0], 0xFF000000u);
    SmartPtr<Image> sized = loadImage("nothing", nullptr, 4, 2);
    EXPECT_EQ(sized->getWidth(), 4);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(sized->getPixels()[i], 0xFF000000u);
}

TEST_F(JpegTest, SaveQualityScalesTheQuantisationTables)
{
    // libjpeg's rule: scale = 5000 / q below 50, else 200 - 2q; each entry (base * scale + 50) / 100,
    // limited to 1..255. The first luminance entry (the DC step) has the base 16.
    struct Case {
        int quality;
        int dcStep;
    } cases[] = {{10, 80}, {25, 32}, {90, 3}, {100, 1}};
    Image image;
    image.allocate(16, 16);
    image.fill(0xFF336699u);
    for (const Case& c : cases) {
        const std::string name = "q" + std::to_string(c.quality);
        {
            WorkingDirectory cwd(dir.path());
            image.saveJPG(name.c_str(), c.quality);
        }
        const std::string bytes = dir.read(name + ".jpg");
        const std::size_t dqt = bytes.find("\xFF\xDB");
        ASSERT_NE(dqt, std::string::npos) << c.quality;
        ASSERT_LT(dqt + 5, bytes.size());
        EXPECT_EQ(static_cast<unsigned char>(bytes[dqt + 4]) >> 4, 0) << "8-bit tables (baseline)";
        EXPECT_EQ(static_cast<unsigned char>(bytes[dqt + 5]), c.dcStep) << "quality " << c.quality;
    }
}
