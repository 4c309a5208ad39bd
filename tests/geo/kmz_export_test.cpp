// The KMZ export: exactly doc.kml and files/defnote.png in the archive,
// doc.kml in UTF-16LE after FF FE on one line, one placemark per row with
// a position numbered by its place in the table, texts escaped, and no
// work files left in the data root.
#include "geo/kmz_export.h"
#include "platform/appdir.h"
#include "tests/geo/bookmark_edit_fixture.h"

#include <QDialog>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <zip.h>

namespace corvane {
namespace CORVANE_TU {

using test::insertBookmark;

// The entries of a zip file, by name, with their bytes.
std::vector<std::pair<QString, QByteArray>> entries(const QString& path)
{
    // The entries are returned in archive order, so the test can check the order as well as the
    // names.
    std::vector<std::pair<QString, QByteArray>> out;
    int code = 0;
    // ZIP_CHECKCONS makes libzip run stricter consistency checks on opening; an archive that fails
    // them gives a null handle and a code.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    EXPECT_TRUE(z) << code;
    // EXPECT does not stop the function, so the null handle must not go further. The empty result
    // then fails the caller's check of the entry count.
    if (!z)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        // st.size is the uncompressed size, so the buffer holds the whole entry and one read is
        // enough.
        QByteArray bytes(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        // zip_fread returns the number of bytes read, or -1 on an error, so a short or damaged
        // entry shows here.
        EXPECT_EQ(zip_fread(f, bytes.data(), st.size), zip_int64_t(st.size));
        zip_fclose(f);
        // st.name points into memory of the archive; it is copied into a QString before zip_close
        // releases it.
        out.emplace_back(QString::fromUtf8(st.name), bytes);
    }
    zip_close(z);
    return out;
}

// Decodes by hand, low byte first, from index 2 to pass over FF FE: the bytes 1C 04 give 0x041C,
// "М". The casts to quint8 keep a byte above 7F from being extended with its sign. An odd last
// byte is ignored.
QString fromUtf16le(const QByteArray& b)
{
    QString s;
    for (qsizetype i = 2; i + 1 < b.size(); i += 2)
        s += QChar(char16_t(quint8(b[i]) | (quint8(b[i + 1]) << 8)));
    return s;
}

class KmzExport : public test::BookmarkEditFixture {};

TEST_F(KmzExport, TwoPlacemarksNumberedByTheirRowsInAnArchiveOfExactlyTwoEntries)
{
    QTemporaryDir home;
    // The data root is shared by the whole process, so the old one is kept and put back after the
    // export.
    const QString before = appDir();
    setAppDir(home.path());
    QSqlDatabase d = db();
    // The comment has both characters that need escaping and a line break, which must not break
    // the single line of doc.kml.
    insertBookmark(d, {QStringLiteral("g"), QStringLiteral("Москва"), 37.617698, 55.755864, 12, false, {},
                       QStringLiteral("a<b&c\r\nd")});
    // Without a position this row gives no placemark, but it still uses up number 2.
    insertBookmark(d, {QStringLiteral("g"), QString(), 255, 255, 255});
    // The latitude 0.000001 would come out as 1e-06 in a general number format; the file must have
    // it in plain decimals.
    insertBookmark(d, {QStringLiteral("g"), QStringLiteral("Gate"), -43.25, 0.000001, 12});
    QTemporaryDir out;
    // The space in the name matters because the base name "my points" becomes part of the style's
    // id and of each reference to it.
    const QString path = out.filePath(QStringLiteral("my points.kmz"));
    QString error;
    ASSERT_TRUE(exportKmz(d, path, &error)) << error.toStdString();
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
        << "nothing is written into the data root";
    setAppDir(before);

    const auto files = entries(path);
    // A fatal check, because the lines below index both entries.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].first, QStringLiteral("doc.kml"));
    EXPECT_EQ(files[1].first, QStringLiteral("files/defnote.png"));
    // Bytes that are not a PNG give a null image of size 0 by 0, so the size check covers the
    // decoding too.
    const QImage icon = QImage::fromData(files[1].second, "PNG");
    EXPECT_EQ(icon.size(), QSize(24, 24));

    const QByteArray doc = files[0].second;
    ASSERT_GE(doc.size(), 2);
    EXPECT_EQ(quint8(doc[0]), 0xFF);
    EXPECT_EQ(quint8(doc[1]), 0xFE);
    const QString text = fromUtf16le(doc);
    EXPECT_FALSE(text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) << "one line";
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><kml xmlns=")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("</Document></kml>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Style id=\"my points_Style_00000000\">")));
    // One unbroken string proves that placemark 3 follows directly after placemark 1, with nothing
    // written for the second row.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<Placemark id=\"1\"><name>Москва</name><visibility>1</visibility><description>a&lt;b&amp;c&#13;&#10;d"
        "</description><styleUrl>#my points_Style_00000000</styleUrl><Point><coordinates>37.617698,55.755864,0"
        "</coordinates></Point></Placemark><Placemark id=\"3\"><name>Gate</name>")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<coordinates>-43.25,0.000001,0</coordinates>")));

    // Well-formed, and the comment reads back as written.
    QXmlStreamReader x(doc);
    // The reader is given the raw bytes and works out UTF-16 from the byte order mark, so this
    // also checks that mark and declaration agree with the text.
    QStringList descriptions;
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"description")
            descriptions << x.readElementText();
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    // An XML reader turns a literal CR LF into a single LF, so the CR survives only because it was
    // written as &#13;. The second, empty text shows that a row without a comment still gets its
    // description element.
    EXPECT_EQ(descriptions, (QStringList{QStringLiteral("a<b&c\r\nd"), QString()}));
}

}  // namespace
}  // namespace corvane
