// JPEG tiles decoded straight into RGB32 give the pixels of the general
// image reader, for the kinds of JPEG a tile server sends; the files the
// fast path does not take still decode through the general reader.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "map/jpeg_tile_decoder.h"
#include "map/tile_file.h"
#include "tests/map/mapview_fixture.h"

using namespace corvane;
using corvane::test::writeBytes;

namespace CORVANE_TU {

// A picture with the texture of a satellite tile.
QImage texture(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int n = int(random.bounded(60));
            img.setPixel(x, y, qRgb(qMin(255, x / 2 + n), qMin(255, y / 2 + n), qMin(255, 40 + n)));
        }
    return img;
}

QByteArray jpeg(const QImage& image, int quality, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// What the general reader makes of the bytes, as RGB32.
QImage generalReader(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

// An APP1 segment with EXIF data put right after the start marker.
QByteArray withExif(const QByteArray& jpegBytes)
{
    const QByteArray payload = QByteArray("Exif\0\0", 6) + QByteArray(20, 'x');
    QByteArray segment("\xFF\xE1", 2);
    const int length = int(payload.size()) + 2;
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += payload;
    return jpegBytes.left(2) + segment + jpegBytes.mid(2);
}

TEST(JpegTileDecoder, SamePixelsAsTheGeneralReader)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool fastPath;
    };
    const QImage tile = texture(256, 256, 7);
    const QByteArray good = jpeg(tile, 85);
    const Case cases[] = {
        {"quality 85", good, true},
        {"quality 100", jpeg(tile, 100), true},
        {"quality 20", jpeg(tile, 20), true},
        {"grey", jpeg(tile.convertToFormat(QImage::Format_Grayscale8), 85), true},
        {"progressive", jpeg(tile, 85, true), true},
        {"odd size", jpeg(texture(250, 131, 9), 85), true},
        {"cut short", good.left(good.size() / 2), true},
        {"with EXIF", withExif(good), false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage expected = generalReader(c.bytes);
        ASSERT_FALSE(expected.isNull());
        QImage fast;
        EXPECT_EQ(decodeJpegTile(c.bytes, fast), c.fastPath);
        if (c.fastPath) {
            EXPECT_EQ(fast.format(), QImage::Format_RGB32);
            EXPECT_TRUE(fast == expected);
        }
        // The tile file reader gives the same picture either way.
        const QString path = dir.filePath("t.jpg");
        ASSERT_TRUE(writeBytes(path, c.bytes));
        const TileFileRead read = readTileFile(path);
        ASSERT_EQ(read.status, TileFileRead::Status::Decoded);
        EXPECT_TRUE(read.image.convertToFormat(QImage::Format_RGB32) == expected);
    }
}

TEST(JpegTileDecoder, WhatIsNotAJpegIsLeftAlone)
{
    const QByteArray notJpeg[] = {
        QByteArray(), QByteArray("\xFF\xD8", 2), QByteArray("\xFF\xD8\xFF\xE0 and nothing", 16),
        corvane::test::encodeImage(corvane::test::solidTile(Qt::red), "PNG"),
        QByteArray("<html>not a picture</html>"),
    };
    for (const QByteArray& bytes : notJpeg) {
        QImage image(1, 1, QImage::Format_RGB32);
        image.fill(Qt::green);
        EXPECT_FALSE(decodeJpegTile(bytes, image)) << bytes.left(20).toHex().toStdString();
        EXPECT_EQ(image.size(), QSize(1, 1)) << "untouched";
    }
}

}  // namespace
