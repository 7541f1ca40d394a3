// Sections: libjpeg glue (errors, the file source, decoding and encoding); pixel and copy
// helpers; storage and the pixel limit; JPEG files; copies (as they are, scaled, bilinear);
// grey and alpha; clones and halving; loadImage.

#include "core/Image.h"

#include "core/Debug.h"
#include "core/FileIO.h"
#include "core/FileKind.h"
#include "core/FileRequester.h"
#include "core/Memory.h"
#include "core/SafeFile.h"
#include "core/wFile.h"
#include "platform/win/MessageBox.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

// libjpeg's headers need FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace {

long long pixelLimit = 8192LL * 8192LL;

// libjpeg-turbo reads and writes B, G, R, A bytes, which on a little-endian machine are
// exactly the 0xAARRGGBB words of an Image: no conversion buffer is needed.
#if defined(JCS_ALPHA_EXTENSIONS) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool kDirectPixels = true;
#else
constexpr bool kDirectPixels = false;
#define JCS_EXT_BGRA JCS_RGB
#define JCS_EXT_BGRX JCS_RGB
#endif

// --- libjpeg glue. The functions holding a jump point keep only plain locals, so a jump
// back skips no destructor.

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    // The library's message for the error that jumped back: the cause a report names.
    char text[JMSG_LENGTH_MAX];
    // Its first warning: damage it decoded past (a file cut short).
    char warning[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info)
{
    JpegError* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->text);
    platform::messageBox(error->text, "JPEG Fatal Error", platform::MB_ICONERROR); // the stop icon
    std::longjmp(error->jump, 1);
}

void jpegOutputMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    debugOutput(text);
    JpegError* error = reinterpret_cast<JpegError*>(info->err);
    if (!error->warning[0])
        std::memcpy(error->warning, text, sizeof text);
}

void setupErrors(JpegError& error)
{
    error.text[0] = 0;
    error.warning[0] = 0;
    jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegOutputMessage;
}

// Source manager over an open wFile: the whole file goes to the library in one buffer.
struct FileSource {
    jpeg_source_mgr manager;
    wFile* file;
    JOCTET* buffer;
    unsigned size;
    bool startOfFile;
    bool supplied;
};

const JOCTET endOfImage[2] = {0xFF, JPEG_EOI};

void initSource(j_decompress_ptr info)
{
    reinterpret_cast<FileSource*>(info->src)->startOfFile = true;
}

boolean fillInputBuffer(j_decompress_ptr info)
{
    FileSource* source = reinterpret_cast<FileSource*>(info->src);
    unsigned count = 0;
    if (!source->supplied) {
        source->supplied = true;
        count = source->size;
        if (count > 0)
            source->file->read(source->buffer, count);
    }
    if (count == 0) {
        if (source->startOfFile)
            ERREXIT(info, JERR_INPUT_EMPTY);
        // A truncated file ends here: the library finishes what it has with a warning.
        WARNMS(info, JWRN_JPEG_EOF);
        source->manager.next_input_byte = endOfImage;
        source->manager.bytes_in_buffer = 2;
    } else {
        source->manager.next_input_byte = source->buffer;
        source->manager.bytes_in_buffer = count;
    }
    source->startOfFile = false;
    return TRUE;
}

void skipInputData(j_decompress_ptr info, long count)
{
    jpeg_source_mgr* manager = info->src;
    if (count <= 0)
        return;
    while (count > static_cast<long>(manager->bytes_in_buffer)) {
        count -= static_cast<long>(manager->bytes_in_buffer);
        fillInputBuffer(info);
    }
    manager->next_input_byte += count;
    manager->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void termSource(j_decompress_ptr info)
{
    FileSource* source = reinterpret_cast<FileSource*>(info->src);
    if (source->file && source->file->isOpen())
        source->file->close();
}

FileSource* installSource(j_decompress_ptr info, wFile* file)
{
    if (!info->src) {
        info->src = static_cast<jpeg_source_mgr*>(
            (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(FileSource)));
    }
    FileSource* source = reinterpret_cast<FileSource*>(info->src);
    source->file = file;
    source->size = file->isOpen() ? file->size() : 0;
    source->buffer = static_cast<JOCTET*>((*info->mem->alloc_large)(reinterpret_cast<j_common_ptr>(info),
                                                                    JPOOL_PERMANENT, source->size > 0 ? source->size : 1));
    source->startOfFile = true;
    source->supplied = false;
    source->manager.init_source = initSource;
    source->manager.fill_input_buffer = fillInputBuffer;
    source->manager.skip_input_data = skipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = termSource;
    source->manager.bytes_in_buffer = 0;
    source->manager.next_input_byte = nullptr;
    return source;
}

// The library's "Not a JPEG file: starts with 0x89 0x50" in the words the engine has for what
// a file is ("it is a PNG picture"); its own words where the bytes say no more than binary.
std::string notJpegCause(const JOCTET* bytes, unsigned size, const std::string& libraryWords)
{
    const String kind = FileKind::of(reinterpret_cast<const char*>(bytes), int(std::min(size, 512u)));
    if (kind == FileKind::kBinaryData)
        return libraryWords;
    return std::string("it is ") + (kind.isEmpty() ? "text" : kind.getCString());
}

// Decodes into freshly allocated pixels; false after a library error (already shown), whose
// message is then failure. damage: the library's first warning about a picture it decoded
// all the same (a file cut short, whose missing rows come out grey), or empty.
bool decodeJpeg(wFile* file, std::uint32_t*& outPixels, int& outWidth, int& outHeight, std::string& failure,
                std::string& damage)
{
    jpeg_decompress_struct info;
    JpegError error;
    std::uint32_t* volatile pixels = nullptr;
    FileSource* volatile source = nullptr;
    info.err = &error.manager;
    setupErrors(error);
    if (setjmp(error.jump)) {
        failure = error.text;
        if (error.manager.msg_code == JERR_NO_SOI && source && source->supplied)
            failure = notJpegCause(source->buffer, source->size, failure);
        jpeg_destroy_decompress(&info);
        freeMemory(pixels);
        return false;
    }
    jpeg_create_decompress(&info);
    source = installSource(&info, file);
    jpeg_read_header(&info, TRUE);
    if (static_cast<long long>(info.image_width) * info.image_height > pixelLimit)
        ERREXIT1(&info, JERR_IMAGE_TOO_BIG, static_cast<unsigned>(pixelLimit));
    // Colour and grey pictures are converted by the library straight into 0xAARRGGBB words
    // (B, G, R, A in memory, alpha 0xFF), which is what the generic loop below builds too.
    const bool direct = kDirectPixels &&
        (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_GRAYSCALE || info.jpeg_color_space == JCS_RGB);
    if (direct)
        info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);

    const int w = static_cast<int>(info.output_width);
    const int h = static_cast<int>(info.output_height);
    const int components = info.output_components;
    pixels = static_cast<std::uint32_t*>(allocMemory(sizeof(std::uint32_t) * std::size_t(w) * std::size_t(h)));
    if (!pixels)
        ERREXIT1(&info, JERR_OUT_OF_MEMORY, 0);
    if (direct) {
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[4];
            for (int i = 0; i < 4; ++i) {
                JDIMENSION y = std::min<JDIMENSION>(info.output_scanline + JDIMENSION(i), info.output_height - 1);
                rows[i] = reinterpret_cast<JSAMPROW>(pixels + std::size_t(y) * std::size_t(w));
            }
            jpeg_read_scanlines(&info, rows, 4);
        }
    } else {
        JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                   static_cast<JDIMENSION>(w * components), 1);
        while (info.output_scanline < info.output_height) {
            std::uint32_t* out = pixels + std::size_t(info.output_scanline) * std::size_t(w);
            jpeg_read_scanlines(&info, row, 1);
            const JSAMPLE* in = row[0];
            if (components == 3) {
                for (int x = 0; x < w; ++x, in += 3)
                    out[x] = 0xFF000000u | (std::uint32_t(in[0]) << 16) | (std::uint32_t(in[1]) << 8) | in[2];
            } else {
                // Any other layout: the first byte of each pixel is taken as grey.
                for (int x = 0; x < w; ++x, in += components)
                    out[x] = 0xFF000000u | (std::uint32_t(in[0]) * 0x010101u);
            }
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    damage = error.warning;
    outPixels = pixels;
    outWidth = w;
    outHeight = h;
    return true;
}

// Destination manager over a SafeFile: the coded bytes go through its writes, so a failing
// write (a full disk) stops the library with its own message, and the save's steps are the
// same as for every other file.
struct SafeFileDestination {
    jpeg_destination_mgr manager;
    SafeFile* file;
    JOCTET* buffer;
};

constexpr std::size_t kDestinationBytes = SafeFile::kWriteBlock;

void initDestination(j_compress_ptr info)
{
    SafeFileDestination* destination = reinterpret_cast<SafeFileDestination*>(info->dest);
    destination->manager.next_output_byte = destination->buffer;
    destination->manager.free_in_buffer = kDestinationBytes;
}

boolean emptyOutputBuffer(j_compress_ptr info)
{
    SafeFileDestination* destination = reinterpret_cast<SafeFileDestination*>(info->dest);
    if (!destination->file->write(destination->buffer, kDestinationBytes))
        ERREXIT(info, JERR_FILE_WRITE);
    initDestination(info);
    return TRUE;
}

void termDestination(j_compress_ptr info)
{
    SafeFileDestination* destination = reinterpret_cast<SafeFileDestination*>(info->dest);
    const std::size_t count = kDestinationBytes - destination->manager.free_in_buffer;
    if (count > 0 && !destination->file->write(destination->buffer, count))
        ERREXIT(info, JERR_FILE_WRITE);
}

void installDestination(j_compress_ptr info, SafeFile* file)
{
    info->dest = static_cast<jpeg_destination_mgr*>(
        (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(SafeFileDestination)));
    SafeFileDestination* destination = reinterpret_cast<SafeFileDestination*>(info->dest);
    destination->file = file;
    destination->buffer = static_cast<JOCTET*>(
        (*info->mem->alloc_large)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, kDestinationBytes));
    destination->manager.init_destination = initDestination;
    destination->manager.empty_output_buffer = emptyOutputBuffer;
    destination->manager.term_destination = termDestination;
}

// Empty: written; otherwise the library's message for the error (already shown in its box).
// With pixels, rows are the image's own 0xAARRGGBB words (alpha ignored); otherwise rgb holds
// packed R, G, B rows.
std::string encodeJpeg(SafeFile* file, const std::uint32_t* pixels, const unsigned char* rgb, int w, int h, int quality)
{
    jpeg_compress_struct info;
    JpegError error;
    info.err = &error.manager;
    setupErrors(error);
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return error.text[0] ? error.text : "the JPEG library failed";
    }
    jpeg_create_compress(&info);
    installDestination(&info, file);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = pixels ? 4 : 3;
    info.in_color_space = pixels ? JCS_EXT_BGRX : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = pixels ? reinterpret_cast<JSAMPROW>(const_cast<std::uint32_t*>(pixels + std::size_t(info.next_scanline) * std::size_t(w)))
                              : const_cast<JSAMPROW>(rgb + std::size_t(info.next_scanline) * std::size_t(w) * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::string();
}

std::uint32_t halfSum(std::uint32_t p, std::uint32_t q)
{
    return ((p >> 1) & 0x7F7F7F7Fu) + ((q >> 1) & 0x7F7F7F7Fu);
}

int channel(std::uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// The visible range [first, last) of a copy of length n placed at offset into a target
// of length size.
bool clipRange(int offset, long long n, int size, long long& first, long long& last)
{
    first = offset < 0 ? -static_cast<long long>(offset) : 0;
    last = std::min<long long>(n, static_cast<long long>(size) - offset);
    return first < last;
}

// A copy of a source picture scaled to w x h and placed at (x, y): its size, the 16.16 source
// step per target pixel, and the visible columns [i0, i1) and rows [j0, j1) counted from (x, y).
struct ScaledCopy {
    int w = 0;
    int h = 0;
    long long stepX = 0;
    long long stepY = 0;
    long long i0 = 0, i1 = 0, j0 = 0, j1 = 0;
};

// w or h -1 means the target's width or height. False when nothing of the copy is visible.
bool placeScaledCopy(int targetWidth, int targetHeight, int sourceWidth, int sourceHeight, int x, int y, int w, int h,
                     ScaledCopy& copy)
{
    copy.w = w == -1 ? targetWidth : w;
    copy.h = h == -1 ? targetHeight : h;
    if (copy.w <= 0 || copy.h <= 0)
        return false;
    copy.stepX = (static_cast<long long>(sourceWidth) << 16) / copy.w;
    copy.stepY = (static_cast<long long>(sourceHeight) << 16) / copy.h;
    return clipRange(x, copy.w, targetWidth, copy.i0, copy.i1) && clipRange(y, copy.h, targetHeight, copy.j0, copy.j1);
}

} // namespace

Image::~Image()
{
    release();
}

void Image::release()
{
    freeMemory(pixels);
    pixels = nullptr;
    width = 0;
    height = 0;
}

void Image::setPixelLimit(long long limit)
{
    pixelLimit = limit;
}

long long Image::getPixelLimit()
{
    return pixelLimit;
}

void Image::allocate(int newWidth, int newHeight)
{
    release();
    if (newWidth <= 0 || newHeight <= 0)
        return;
    pixels = static_cast<std::uint32_t*>(allocMemory(sizeof(std::uint32_t) * std::size_t(newWidth) * std::size_t(newHeight)));
    if (pixels) {
        width = newWidth;
        height = newHeight;
    }
}

void Image::fill(std::uint32_t color)
{
    if (isEmpty())
        return;
    std::fill(pixels, pixels + std::size_t(width) * std::size_t(height), color);
}

void Image::loadJPG(const String& name)
{
    bool exists = false;
    String path = makePath(name, "jpg", "Textures", &exists);
    if (!exists) {
        // The name alone does not say where it was looked for, nor who asked for it.
        String text = String("Image::loadJPG - ") + fileNotFoundText(name, path, "Textures");
        const String requester = FileRequester::current();
        if (!requester.isEmpty())
            text += String(" by ") + requester;
        debugOutput(text.getCString());
        fatalError(text.getCString());
        return;
    }
    wFile file(path, false);
    std::uint32_t* decoded = nullptr;
    int w = 0;
    int h = 0;
    std::string failure;
    std::string damage;
    // The file as it is on disk, and who uses it: the library's words name neither.
    const String requester = FileRequester::current();
    const String user = requester.isEmpty() ? String() : String(" by ") + requester;
    if (!decodeJpeg(&file, decoded, w, h, failure, damage)) {
        fatalError(String("Image::loadJPG - not a JPEG picture it can read: ") + resolveFilePath(path) + " (" +
                   failure.c_str() + ")" + user);
        return;
    }
    if (!damage.empty())
        userFileWarning(String("Image::loadJPG - damaged picture, shown as far as it reads: ") + resolveFilePath(path) +
                        " (" + damage.c_str() + ")" + user);
    release();
    pixels = decoded;
    width = w;
    height = h;
}

bool Image::saveJPG(const String& name, int quality) const
{
    const String failure = writeJPG(name, quality);
    if (failure.isEmpty())
        return true;
    debugOutput(failure);
    fatalError(failure);
    return false;
}

String Image::writeJPG(const String& name, int quality) const
{
    return writeJPGFile(resolveFilePath(name + ".jpg"), quality);
}

String Image::writeJPGFile(const String& fileName, int quality) const
{
    // Frames and screenshots are saved whole or not at all, like every file the engine writes.
    SafeFile saving;
    // The cause as the system gives it: a read-only folder, a missing one.
    if (!saving.begin(fileName))
        return String("JpegFile : Can't open ") + fileName + " (" + saving.getFailure() + ")";
    std::size_t count = isEmpty() ? 0 : std::size_t(width) * std::size_t(height);
    unsigned char* rgb = nullptr;
    if (!kDirectPixels) {
        rgb = static_cast<unsigned char*>(allocMemory(count * 3 + 1));
        for (std::size_t i = 0; i < count; ++i) {
            rgb[i * 3 + 0] = static_cast<unsigned char>(pixels[i] >> 16);
            rgb[i * 3 + 1] = static_cast<unsigned char>(pixels[i] >> 8);
            rgb[i * 3 + 2] = static_cast<unsigned char>(pixels[i]);
        }
    }
    const std::string encoderFailure = encodeJpeg(&saving, kDirectPixels ? pixels : nullptr, rgb,
                                                  isEmpty() ? 0 : width, isEmpty() ? 0 : height, quality);
    freeMemory(rgb);
    if (!encoderFailure.empty()) {
        // The library's words ("Output file write error --- out of disk space?") and, when a
        // write failed under it, the system's.
        String cause = encoderFailure.c_str();
        if (!saving.getWriteFailure().isEmpty())
            cause += String("; ") + saving.getWriteFailure();
        saving.discard(cause.getCString());
        return String("JpegFile : Can't write ") + fileName + " (" + cause + ")";
    }
    // Written and synced but never put in place: the frame is lost as surely as one that
    // could not be created. A folder that cannot be synced after the rename only is logged.
    if (!saving.commit() && !saving.isInPlace())
        return String("JpegFile : Can't write ") + fileName + " (" + saving.getFailure() + ")";
    return String();
}

std::uint64_t Image::jpegWriteBytes(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // The library keeps about thirty bytes a column (two 16-row strips of the three
    // channels); the rest of its state is a few hundred kilobytes at most.
    constexpr std::uint64_t kRowBytesPerColumn = 64;
    constexpr std::uint64_t kFixedBytes = 1u << 20;
    const std::uint64_t packed = kDirectPixels ? 0 : std::uint64_t(width) * std::uint64_t(height) * 3u;
    return packed + std::uint64_t(width) * kRowBytesPerColumn + kFixedBytes;
}

void Image::blit(const Image& source, int x, int y)
{
    if (isEmpty() || source.isEmpty())
        return;
    long long i0, i1, j0, j1;
    if (!clipRange(x, source.width, width, i0, i1) || !clipRange(y, source.height, height, j0, j1))
        return;
    for (long long j = j0; j < j1; ++j) {
        const std::uint32_t* from = source.pixels + j * source.width + i0;
        std::uint32_t* to = pixels + (y + j) * width + (x + i0);
        std::memmove(to, from, sizeof(std::uint32_t) * std::size_t(i1 - i0)); // the source may be this image
    }
}

void Image::blitScaled(const Image& source, int x, int y, int w, int h)
{
    ScaledCopy copy;
    if (isEmpty() || source.isEmpty() || !placeScaledCopy(width, height, source.width, source.height, x, y, w, h, copy))
        return;
    if (copy.w == source.width && copy.h == source.height) {
        blit(source, x, y);
        return;
    }
    for (long long j = copy.j0; j < copy.j1; ++j) {
        const std::uint32_t* from = source.pixels + ((j * copy.stepY) >> 16) * source.width;
        std::uint32_t* to = pixels + (y + j) * width;
        long long accX = copy.i0 * copy.stepX;
        for (long long i = copy.i0; i < copy.i1; ++i, accX += copy.stepX)
            to[x + i] = from[accX >> 16];
    }
}

void Image::blitBilinear(const Image& source, int x, int y, int w, int h)
{
    ScaledCopy copy;
    if (isEmpty() || source.isEmpty() || !placeScaledCopy(width, height, source.width, source.height, x, y, w, h, copy))
        return;
    for (long long j = copy.j0; j < copy.j1; ++j) {
        const long long accY = j * copy.stepY;
        const long long y0 = accY >> 16;
        const long long y1 = std::min<long long>(y0 + 1, source.height - 1);
        const int fy = static_cast<int>(accY & 0xFFFF);
        const std::uint32_t* row0 = source.pixels + y0 * source.width;
        const std::uint32_t* row1 = source.pixels + y1 * source.width;
        std::uint32_t* to = pixels + (y + j) * width;
        long long accX = copy.i0 * copy.stepX;
        for (long long i = copy.i0; i < copy.i1; ++i, accX += copy.stepX) {
            const long long x0 = accX >> 16;
            const long long x1 = std::min<long long>(x0 + 1, source.width - 1);
            const int fx = static_cast<int>(accX & 0xFFFF);
            const std::uint32_t c00 = row0[x0], c10 = row0[x1], c01 = row1[x0], c11 = row1[x1];
            std::uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                int a = channel(c00, shift), b = channel(c10, shift);
                int c = channel(c01, shift), d = channel(c11, shift);
                int top = a + (((b - a) * fx) >> 16);
                int bottom = c + (((d - c) * fx) >> 16);
                int value = top + (((bottom - top) * fy) >> 16);
                result |= std::uint32_t(value & 0xFF) << shift;
            }
            to[x + i] = result;
        }
    }
}

void Image::greyScale()
{
    if (isEmpty())
        return;
    std::size_t count = std::size_t(width) * std::size_t(height);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t p = pixels[i];
        std::uint32_t grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
        pixels[i] = (p & 0xFF000000u) | (grey * 0x010101u);
    }
}

void Image::getAlphaFromGreyScale(const Image* grey)
{
    if (!grey)
        grey = this;
    if (grey->width != width || grey->height != height) {
        fatalError("Image::getAlphaFromGreyScale - failed");
        return;
    }
    if (isEmpty())
        return;
    std::size_t count = std::size_t(width) * std::size_t(height);
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | ((grey->pixels[i] & 0xFFu) << 24);
}

Image* Image::clone() const
{
    Image* copy = new Image;
    if (!isEmpty()) {
        copy->allocate(width, height);
        if (copy->pixels)
            std::memcpy(copy->pixels, pixels, sizeof(std::uint32_t) * std::size_t(width) * std::size_t(height));
    }
    return copy;
}

Image* Image::halfSize() const
{
    Image* half = new Image;
    if (isEmpty())
        return half;
    // A side of 1 stays 1, as the device's smaller levels do: an empty half left those levels
    // as the allocator handed them over, and a picture seen from far enough drew that memory.
    const bool wide = width > 1;
    const bool tall = height > 1;
    const int w = wide ? width / 2 : 1;
    const int h = tall ? height / 2 : 1;
    half->allocate(w, h);
    if (half->isEmpty())
        return half;
    // The mean of the pixels there are: a pair along a side of 1 is one pixel.
    const auto pair = [](std::uint32_t p, std::uint32_t q, bool two) { return two ? halfSum(p, q) : p; };
    for (int j = 0; j < h; ++j) {
        const std::uint32_t* top = pixels + std::size_t(tall ? 2 * j : 0) * std::size_t(width);
        const std::uint32_t* bottom = tall ? top + width : top;
        std::uint32_t* to = half->pixels + std::size_t(j) * std::size_t(w);
        for (int i = 0; i < w; ++i) {
            const int left = wide ? 2 * i : 0;
            const int right = wide ? left + 1 : left;
            to[i] = pair(pair(top[left], top[right], wide), pair(bottom[left], bottom[right], wide), tall);
        }
    }
    return half;
}

SmartPtr<Image> loadImage(const String& colorName, const String* alphaName, int w, int h)
{
    Image color;
    color.loadJPG(colorName);
    Image alpha;
    if (alphaName)
        alpha.loadJPG(*alphaName);
    if (w == -1)
        w = std::max(color.getWidth(), alpha.getWidth());
    if (h == -1)
        h = std::max(color.getHeight(), alpha.getHeight());
    // Whoever asked for a picture gets one, even when the file was missing.
    w = std::max(w, 1);
    h = std::max(h, 1);
    SmartPtr<Image> result(new Image);
    result->allocate(w, h);
    result->fill(0xFF000000u);
    result->blitBilinear(color, 0, 0, w, h);
    if (!alpha.isEmpty()) {
        Image scaled;
        scaled.allocate(w, h);
        scaled.fill(0xFF000000u);
        scaled.blitBilinear(alpha, 0, 0, w, h);
        scaled.greyScale();
        result->getAlphaFromGreyScale(&scaled);
    }
    return result;
}
