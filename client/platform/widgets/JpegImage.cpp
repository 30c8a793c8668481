/*
 * Decodes a JPEG held in memory into an RGB888 QImage through libjpeg. libjpeg's fatal errors
 * become a longjmp back into decodeJpeg, so a damaged picture yields a null image and the
 * library's message. onError formats that message into the ErrorManager, whose first member is the
 * standard error manager, and then jumps. decodeJpeg sets the jump point before calling any
 * library function that can fail.
 */
#include "platform/widgets/JpegImage.h"

#include <QByteArray>
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace korz
{
namespace
{

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr cinfo)
{
    // The cast holds because cinfo->err points at pub, the first member of ErrorManager.
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void onMessage(j_common_ptr) {} // warnings are not printed

// The largest accepted width or height in pixels; larger pictures are refused before any image
// memory is allocated.
constexpr unsigned kMaxSide = 16384;

} // namespace

QImage decodeJpeg(const QByteArray &bytes, QString *error)
{
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("empty picture");
        return {};
    }
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.output_message = onMessage;
    // Everything the jump may skip lives outside this frame's C++ objects:
    // the image is only made once the header has been read.
    QImage *volatile image = nullptr;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        delete image;
        if (error)
            *error = QString::fromLatin1(err.message);
        return {};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    // Three output components are required because each RGB888 row takes three bytes per pixel.
    if (cinfo.output_width == 0 || cinfo.output_height == 0 || cinfo.output_width > kMaxSide ||
        cinfo.output_height > kMaxSide || cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        if (error)
            *error = QStringLiteral("unsupported picture size");
        return {};
    }
    image = new QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB888);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image->scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    QImage out = *image;
    delete image;
    return out;
}

} // namespace korz
