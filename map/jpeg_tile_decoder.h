#pragma once
// The fast path for JPEG tiles: libjpeg decodes straight into the rows of
// an RGB32 picture, without the intermediate 24-bit picture and its
// conversion that the general image reader makes. The pixels are those of
// the general reader (the same library, the same accurate DCT and smooth
// chroma upsampling). Files it does not take (CMYK, or with EXIF or ICC
// data the general reader may act on) are left to the general reader.
#include <QByteArray>
#include <QImage>

namespace corvane {

// True with `image` (RGB32) set when the bytes are a JPEG this path takes
// and they decode; false otherwise, `image` untouched.
bool decodeJpegTile(const QByteArray& bytes, QImage& image);

}  // namespace corvane
