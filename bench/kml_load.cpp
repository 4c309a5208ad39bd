// Loading a KML file into the import dialog ("Файл"), which reads it and
// fills the tree on the main thread: the time of one loadFile, the whole of
// the main thread's block, for a file of 100,000 nested folders (refused at
// the depth limit) and for a file of the same size that is all placemarks,
// against a bare pass of QXmlStreamReader over the same bytes, measured in
// the same run. Each runs three times; the best counts.
//
// Usage: bench_kml_load [placemarks]   (10,000 placemarks: 1.7 MB)
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "bench/support/goal_line.h"
#include "geo/windows/tfmimportkml.h"

namespace {

using namespace corvane;

QByteArray nestedFolders(int n)
{
    QByteArray out = "<kml>\n";
    for (int i = 0; i < n; ++i)
        out += "<Folder>\n";
    for (int i = 0; i < n; ++i)
        out += "</Folder>";
    return out + "</kml>\n";
}

QByteArray placemarks(int n)
{
    QByteArray out = "<kml><Document><name>bench</name>\n";
    for (int i = 0; i < n; ++i)
        out += QStringLiteral("<Folder><name>F%1</name><Placemark><name>P%2</name><description>d%2</description>"
                              "<Point><coordinates>%3,%4,0</coordinates></Point></Placemark></Folder>\n")
                   .arg(i / 100)
                   .arg(i)
                   .arg(37.0 + (i % 1000) * 0.001, 0, 'f', 6)
                   .arg(55.0 + (i % 777) * 0.001, 0, 'f', 6)
                   .toUtf8();
    return out + "</Document></kml>\n";
}

double bestOf3(const std::function<void()>& run)
{
    double best = 1e18;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

double bareXml(const QByteArray& bytes)
{
    return bestOf3([&] {
        QXmlStreamReader x(bytes);
        qsizetype chars = 0;
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::Characters)
                chars += x.text().size();
        if (chars < 0)
            std::puts("");
    });
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    bool ok = true;
    struct Case {
        const char* what;
        QByteArray bytes;
        bool reads;
    } cases[] = {
        {"100,000 nested folders", nestedFolders(100000), false},
        {"placemarks", placemarks(count), true},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("f.kml"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(c.bytes) != c.bytes.size())
            return 1;
        f.close();
        TfmImportKml d;
        bool loaded = !c.reads;
        const double load = bestOf3([&] { loaded = d.loadFile(path); });
        const double bare = bareXml(c.bytes);
        const double read = bestOf3([&] {
            KmlTree t;
            t.read(c.bytes);
        });
        std::printf("%s: %.2f MB, %d nodes; loadFile %.1f ms (of it the reader %.1f ms), bare XML pass %.1f ms, "
                    "ratio %.2f\n",
                    c.what, c.bytes.size() / 1e6, d.kml().size(), load, read, bare, load / bare);
        if (loaded != c.reads) {
            std::printf("%s: loadFile answered %d\n", c.what, int(loaded));
            ok = false;
        }
        const QByteArray figure = QByteArray("main-thread block of loadFile, ") + c.what;
        ok = print_goal(figure.constData(), load, GoalKind::Below, 200, "ms") && ok;
    }
    return ok ? 0 : 1;
}
