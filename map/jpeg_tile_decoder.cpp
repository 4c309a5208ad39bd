#include "map/jpeg_tile_decoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace corvane {

namespace {

// The largest side taken (a tile is 256; larger pictures go the general way).
constexpr JDIMENSION kMaxSide = 8192;

struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

// Warnings (a file cut short is filled in grey) change nothing: the
// general reader goes on over them too.
void onMessage(j_common_ptr) {}

bool takenColourSpace(J_COLOR_SPACE space)
{
    return space == JCS_YCbCr || space == JCS_RGB || space == JCS_GRAYSCALE;
}

// The decoding proper; kept apart from the caller's objects with automatic
// storage, so the long jump out of libjpeg skips no destructor.
bool decodeInto(jpeg_decompress_struct& info, ErrorJump& error, const QByteArray& bytes,
                QImage& result)
{
    // Everything that crosses the jump lives outside this frame's
    // registers: the picture is made only after the header is read.
    QImage* picture = &result;
    if (setjmp(error.jump))
        return false;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);  // EXIF
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);  // ICC profile
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (info.marker_list || !takenColourSpace(info.jpeg_color_space)
        || info.image_width > kMaxSide || info.image_height > kMaxSide)
        return false;
    info.out_color_space = JCS_EXT_BGRA;  // the bytes of RGB32, alpha 0xFF
    if (!jpeg_start_decompress(&info))
        return false;
    *picture = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (picture->isNull())
        return false;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture->scanLine(int(info.output_scanline));
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

bool decodeJpegTile(const QByteArray& bytes, QImage& image)
{
    if (bytes.size() < 4 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xD8)
        return false;
    jpeg_decompress_struct info;
    ErrorJump error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = onError;
    error.manager.output_message = onMessage;
    jpeg_create_decompress(&info);
    QImage decoded;
    const bool ok = decodeInto(info, error, bytes, decoded);
    jpeg_destroy_decompress(&info);
    if (!ok)
        return false;
    image = std::move(decoded);
    return true;
}

}  // namespace corvane
