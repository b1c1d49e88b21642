// JPEG through libjpeg-turbo from memory. libjpeg ends a fatal error through error_exit, which must not return:
// ours jumps back to the decode with the message. A cut file, which libjpeg would only warn about and fill with
// grey, is an error here too, and so is a file that asks for more memory or more scans than an image needs.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "render/resources/internal/image_decoders.h"

namespace {

// Progressive files keep every coefficient of the image in memory; this bounds that (libjpeg then wants a backing
// store, which this build does not have, and fails cleanly).
constexpr long jpegMemoryLimit = 192L << 20;
// Each progressive scan walks the whole image: a few hundred bytes of empty scans must not take minutes.
constexpr int jpegScanLimit = 256;

struct JpegErrors {
    jpeg_error_mgr manager; // first, so that the library's pointer to it is a pointer to this
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jumpOut(j_common_ptr info, const char* message)
{
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    std::snprintf(errors->message, sizeof errors->message, "%s", message);
    std::longjmp(errors->jump, 1);
}

[[noreturn]] void jpegErrorExit(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    jumpOut(info, text);
}

// Warnings are not printed; only data that ends too early is fatal (the rest of the image would be made up, and a
// few bytes could make the decoder fill the largest image).
void jpegMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    if (info->err->msg_code == JWRN_JPEG_EOF)
        jumpOut(info, "cut");
    if (info->err->msg_code == JWRN_HIT_MARKER)
        jumpOut(info, "damaged: a scan ends before its pixels");
}

void jpegProgress(j_common_ptr info)
{
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > jpegScanLimit)
        jumpOut(info, "damaged: too many scans");
}

// Between setjmp and the last longjmp this frame holds nothing with a destructor; `image` is the caller's.
bool readJpeg(jpeg_decompress_struct& info, jpeg_progress_mgr& progress, const std::string_view bytes,
              DecodedImage& image, std::string& why)
{
    jpeg_create_decompress(&info);
    info.progress = &progress; // after the create, which clears everything but the error manager
    info.mem->max_memory_to_use = jpegMemoryLimit;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (!imageSidesFit(info.image_width, info.image_height, why))
        return false;
    info.out_color_space = JCS_EXT_BGRA; // the engine's A8R8G8B8 in memory
    jpeg_start_decompress(&info);
    allocatePixels(image, info.output_width, info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.pixels.data() + uint64_t(info.output_scanline) * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

}

bool decodeJpeg(const std::string_view bytes, DecodedImage& image, std::string& why)
{
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    jpeg_progress_mgr progress{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegErrorExit;
    errors.manager.emit_message = jpegMessage;
    progress.progress_monitor = jpegProgress;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        why = errors.message;
        if (why != "cut" && why.rfind("damaged", 0) != 0)
            why = "damaged: " + why;
        return false;
    }
    const bool decoded = readJpeg(info, progress, bytes, image, why);
    jpeg_destroy_decompress(&info);
    return decoded;
}
