// Packed-file reading against plain zlib, and JPEG load/save against libjpeg-turbo's own
// tools (cjpeg/djpeg, process start included) and against the bare library in process.
// Prints the ratios at the end; the aim is to stay within 1.2x. Then render-out's saves into a
// folder that already holds 0, 4,500 or 40,000 files, each under a new name: through
// Image::saveJPG and through the frame writer, written in the calling thread.
#include "app/FrameWriter.h"
#include "core/FileIO.h"
#include "core/Image.h"
#include "core/IniFile.h"
#include "core/wFile.h"
#include "platform/os/DebugOutput.h"
#include "tests/bench/RatioReporter.h"
#include "tests/support/TempDirectory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>
#include <zlib.h>

#include <jpeglib.h>

// posix_spawnp in spawn hands this environment to each child, so PATH and the rest reach cjpeg and
// djpeg.
extern char** environ;

namespace {

// Made by setUp before any benchmark runs and deleted at the end of main; the paths below all lie
// inside it.
TempDirectory* scratch = nullptr;
std::string packedPath;
std::string compressed;
// 4 << 20 is 4,194,304 bytes, the uncompressed size every read benchmark produces and reports as
// bytes processed.
std::size_t mixedSize = 4u << 20;
std::vector<unsigned char> jpegBytes;
std::string jpegPath;
std::string ppmPath;

std::string mixedBytes(std::size_t n)
{
    // The fixed seed gives the same content on every run, so figures from different runs compare
    // alike.
    std::mt19937 random(11);
    std::string bytes;
    while (bytes.size() < n) {
        // Mixes three kinds of chunk: a repeated text line, a run of one low-nibble byte (0 to 299
        // long) and 48 random bytes. This gives data that is partly easy and partly hard to
        // compress.
        switch (random() % 3) {
        case 0: bytes += "vertex 0.125 0.250 -1.000 normal 0 1 0 texcoord 0.5 0.5\n"; break;
        case 1: bytes.append(random() % 300, static_cast<char>(random() & 0x0F)); break;
        default:
            for (int i = 0; i < 48; ++i)
                bytes += static_cast<char>(random());
        }
    }
    // The last chunk usually overshoots, so the string is cut back to exactly n bytes.
    bytes.resize(n);
    return bytes;
}

// Gradients with some grain: closer to a texture than flat colour or pure noise.
void fillPicture(Image& image, int w, int h)
{
    image.allocate(w, h);
    std::mt19937 random(5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int grain = static_cast<int>(random() % 24);
            // Each channel is masked to 8 bits, so values past 255 wrap: at x = 1023, w = 1024,
            // red is 254 plus grain up to 23, e.g. 277 & 0xFF = 21. Blue steps by 13 every 8
            // pixels of x + y.
            unsigned r = (x * 255 / w + grain) & 0xFF, g = (y * 255 / h + grain) & 0xFF, b = ((x + y) / 8 * 13) & 0xFF;
            image.getPixels()[y * w + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
}

int spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    // Returns -1 when the program cannot be started (e.g. not on PATH). Otherwise it returns the
    // raw wait status, which is 0 for a clean exit.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

void setUp()
{
    // Drops the engine's debug lines so they do not land between the benchmark figures.
    platform::setDebugSink([](const char*, platform::TextKind) {});
    scratch = new TempDirectory;
    baseDirectory = scratch->path().c_str();
    const char config[] = "texturePath \"\"";
    // The length leaves out the array's terminating NUL.
    demoConfig.parseText(config, sizeof(config) - 1);

    std::string content = mixedBytes(mixedSize);
    packedPath = scratch->path() + "mixed.qvn";
    {
        wFile out(packedPath.c_str(), true);
        out.write(content.data(), static_cast<unsigned>(content.size()));
    }
    // The bytes as stored on disk, which ZlibUncompress hands straight to uncompress.
    compressed = readWholeFile(packedPath);

    Image picture;
    fillPicture(picture, 1024, 768);
    // A binary PPM header for 1024 x 768 with a maximum of 255, followed by 3 bytes per pixel
    // taken from 0xAARRGGBB. Each char cast keeps the low 8 bits, giving 2,359,296 bytes of
    // pixels.
    std::string ppm = "P6\n1024 768\n255\n";
    for (int i = 0; i < 1024 * 768; ++i) {
        std::uint32_t p = picture.getPixels()[i];
        ppm += static_cast<char>(p >> 16);
        ppm += static_cast<char>(p >> 8);
        ppm += static_cast<char>(p);
    }
    ppmPath = scratch->path() + "picture.ppm";
    writeWholeFile(ppmPath, ppm);
    jpegPath = scratch->path() + "picture.jpg";
    // The reference JPEG at quality 90. If cjpeg is missing, spawn returns -1 and jpegBytes ends
    // up empty.
    spawn({"cjpeg", "-quality", "90", "-outfile", jpegPath, ppmPath});
    std::string bytes = readWholeFile(jpegPath);
    jpegBytes.assign(bytes.begin(), bytes.end());
}

void PackedFileRead(benchmark::State& state)
{
    // Allocated once, outside the timing, unlike ZlibFileUncompress, which allocates per
    // iteration.
    std::vector<char> out(mixedSize);
    for (auto _ : state) {
        wFile file(packedPath.c_str(), false);
        file.read(out.data(), file.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(mixedSize));
}

void ZlibUncompress(benchmark::State& state)
{
    std::vector<Bytef> out(mixedSize);
    for (auto _ : state) {
        // Reset on each pass because uncompress overwrites it with the length it produced.
        uLongf length = static_cast<uLongf>(out.size());
        uncompress(out.data(), &length, reinterpret_cast<const Bytef*>(compressed.data()),
                   static_cast<uLong>(compressed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(mixedSize));
}

// What any program reading the packed file needs: the file read, a fresh output block, one
// uncompress.
void ZlibFileUncompress(benchmark::State& state)
{
    for (auto _ : state) {
        std::FILE* file = std::fopen(packedPath.c_str(), "rb");
        std::fseek(file, 0, SEEK_END);
        long n = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        std::unique_ptr<Bytef[]> in(new Bytef[n]);
        std::size_t got = std::fread(in.get(), 1, static_cast<std::size_t>(n), file);
        std::fclose(file);
        std::unique_ptr<Bytef[]> out(new Bytef[mixedSize]);
        uLongf length = static_cast<uLongf>(mixedSize);
        uncompress(out.get(), &length, in.get(), static_cast<uLong>(got));
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(mixedSize));
}

void JpegLoad(benchmark::State& state)
{
    for (auto _ : state) {
        Image image;
        image.loadJPG("picture");
        benchmark::DoNotOptimize(image.getPixels());
    }
}

void DjpegTool(benchmark::State& state)
{
    for (auto _ : state)
        spawn({"djpeg", "-outfile", "/dev/null", jpegPath});
}

void LibjpegDecode(benchmark::State& state)
{
    std::vector<unsigned char> rgb(1024 * 768 * 3);
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, jpegBytes.data(), static_cast<unsigned long>(jpegBytes.size()));
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        // Reads one scanline per call until all rows are out. Row r starts at r x 1024 x 3 bytes,
        // e.g. row 10 starts at 30,720.
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = rgb.data() + info.output_scanline * info.output_width * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(rgb.data());
    }
}

void JpegSave(benchmark::State& state)
{
    Image picture;
    fillPicture(picture, 1024, 768);
    std::string name = scratch->path() + "saved";
    for (auto _ : state)
        picture.saveJPG(name.c_str(), 90);
}

void CjpegTool(benchmark::State& state)
{
    std::string out = scratch->path() + "tool.jpg";
    for (auto _ : state)
        spawn({"cjpeg", "-quality", "90", "-outfile", out, ppmPath});
}

void LibjpegEncode(benchmark::State& state)
{
    std::string ppm = readWholeFile(ppmPath);
    // The pixels are the last 1024 x 768 x 3 bytes of the PPM, whatever the header's length.
    const unsigned char* rgb = reinterpret_cast<const unsigned char*>(ppm.data() + ppm.size() - 1024 * 768 * 3);
    std::string out = scratch->path() + "lib.jpg";
    for (auto _ : state) {
        // The file is opened and closed inside the loop, so the figure includes creating the
        // output file, as saveJPG does.
        std::FILE* file = std::fopen(out.c_str(), "wb");
        jpeg_compress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        jpeg_stdio_dest(&info, file);
        info.image_width = 1024;
        info.image_height = 768;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(rgb + info.next_scanline * 1024 * 3);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::fclose(file);
    }
}

// A folder of n files (a render-out that has run a while), made once per size.
std::string crowdedFolder(int n)
{
    // Caches each size for the process, so the 4,500- and 40,000-file folders are filled once and
    // shared by FrameSaveJpg and FrameSaveWriter.
    static std::map<int, std::string> folders;
    auto found = folders.find(n);
    if (found != folders.end())
        return found->second;
    const std::string folder = scratch->path() + "crowd" + std::to_string(n) + "/";
    scratch->file("crowd" + std::to_string(n) + "/x");
    for (int i = 0; i < n; ++i) {
        char name[32];
        // Five digits cover every index up to 40,000 without clashing names.
        std::snprintf(name, sizeof name, "old%05d.jpg", i);
        std::FILE* file = std::fopen((folder + name).c_str(), "wb");
        if (file)
            std::fclose(file);
    }
    folders[n] = folder;
    return folder;
}

// A frame of render-out's usual size with little to encode: the save's own work shows.
const Image& plainFrame()
{
    static Image frame;
    // Filled on first use only. The flat colour leaves the encoder little to do.
    if (frame.isEmpty()) {
        frame.allocate(640, 480);
        frame.fill(0xFF204060u);
    }
    return frame;
}

void FrameSaveJpg(benchmark::State& state)
{
    const std::string folder = crowdedFolder(int(state.range(0)));
    // The run's one sweep of the folder happens at its first save: outside the timing, so the
    // figure is a frame's save in a folder already that full.
    plainFrame().saveJPG((folder + "first").c_str(), 90);
    int n = 0;
    for (auto _ : state)
        plainFrame().saveJPG((folder + "jpg" + std::to_string(++n)).c_str(), 90);
}

void FrameSaveWriter(benchmark::State& state)
{
    const std::string folder = crowdedFolder(int(state.range(0)));
    FrameWriterDesc desc;
    desc.prefix = (folder + "frame").c_str();
    desc.width = 640;
    desc.height = 480;
    desc.queueLength = 0;
    FrameWriter writer(desc);
    int n = 0;
    for (auto _ : state)
        writer.write(++n, plainFrame());
}

} // namespace

BENCHMARK(PackedFileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibUncompress)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibFileUncompress)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegLoad)->Unit(benchmark::kMillisecond);
// Real time is used because the decoding happens in a child process, whose CPU time this process's
// clock would not count.
BENCHMARK(DjpegTool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LibjpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegSave)->Unit(benchmark::kMillisecond);
BENCHMARK(CjpegTool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LibjpegEncode)->Unit(benchmark::kMillisecond);
// Real time, so time spent waiting on the file system in crowded folders is counted.
BENCHMARK(FrameSaveJpg)->Arg(0)->Arg(4500)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FrameSaveWriter)->Arg(0)->Arg(4500)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    setUp();
    // Records each benchmark's adjusted real time as it reports, for the ratios printed after the
    // run.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* ours, const char* theirs) { reporter.printRatio(ours, theirs); };
    // Printed only when both benchmarks ran, e.g. 12 ms over 10 ms prints 1.20x.
    ratio("PackedFileRead", "ZlibUncompress");
    ratio("PackedFileRead", "ZlibFileUncompress");
    ratio("JpegLoad", "DjpegTool");
    ratio("JpegLoad", "LibjpegDecode");
    ratio("JpegSave", "CjpegTool");
    ratio("JpegSave", "LibjpegEncode");
    benchmark::Shutdown();
    delete scratch;
    return 0;
}
