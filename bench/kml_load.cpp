// Loading a KML file into the import dialog ("Файл") as the user meets it:
// the dialog is shown, the file is chosen, and the events run until the
// tree is filled and painted (the file is parsed on a worker, the tree
// filled in slices on the main thread). The figure is the longest stall of the main
// thread in that time (a 10 ms timer ticks meanwhile; the longest gap
// between two ticks), for a file of 100,000 nested folders (refused at the
// depth limit) and for a file of the same size that is all placemarks,
// against a bare pass of QXmlStreamReader over the same bytes, measured in
// the same run. Each runs three times: min, median and max are printed, the
// median counts.
//
// Usage: bench_kml_load [placemarks]   (10,000 placemarks: 1.7 MB)
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

#include "bench/support/goal_line.h"
#include "bench/support/main_thread_pause.h"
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

double bareXml(const QByteArray& bytes)
{
    double best = 1e18;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        QXmlStreamReader x(bytes);
        qsizetype chars = 0;
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::Characters)
                chars += x.text().size();
        if (chars < 0)
            std::puts("");
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// Counts the paints of a widget.
class PaintCount : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Run {
    qint64 longestMs = 0;
    qint64 elapsedMs = 0;
    bool ok = false;
};

// One choice of the file in a shown dialog: the file is asked for from the
// event loop, which then runs until the dialog has answered and the tree
// has been painted since.
Run chooseFile(TfmImportKml& d, const QString& path)
{
    PaintCount painted;
    d.TreeView1->viewport()->installEventFilter(&painted);
    bool answered = false;
    bool ok = false;
    int paintsAtAnswer = 0;
    QObject guard;
    QObject::connect(&d, &TfmImportKml::fileLoaded, &guard, [&](bool loaded) {
        ok = loaded;
        answered = true;
        paintsAtAnswer = painted.paints;
    });
    QTimer::singleShot(0, &d, [&] { d.loadFile(path); });
    const MainThreadPauses p = run_events_until([&] { return answered && painted.paints > paintsAtAnswer; }, 120000);
    d.TreeView1->viewport()->removeEventFilter(&painted);
    return {p.longestMs, p.elapsedMs, ok && p.done};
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
        d.show();
        std::vector<double> longest, elapsed;
        for (int i = 0; i < 3; ++i) {
            const Run r = chooseFile(d, path);
            longest.push_back(double(r.longestMs));
            elapsed.push_back(double(r.elapsedMs));
            if (r.ok != c.reads) {
                std::printf("%s: the load answered %d\n", c.what, int(r.ok));
                ok = false;
            }
        }
        const double bare = bareXml(c.bytes);
        const double median = median_of(longest);
        std::printf("%s: %.2f MB, %d nodes; longest main-thread stall min %.0f / median %.0f / max %.0f ms, "
                    "choice to painted tree median %.0f ms; bare XML pass %.1f ms, stall ratio %.2f\n",
                    c.what, c.bytes.size() / 1e6, d.kml().size(), *std::min_element(longest.begin(), longest.end()),
                    median, *std::max_element(longest.begin(), longest.end()), median_of(elapsed), bare,
                    median / bare);
        const QByteArray figure = QByteArray("longest main-thread stall loading a file, ") + c.what;
        ok = print_goal(figure.constData(), median, GoalKind::Below, 200, "ms") && ok;
    }
    return ok ? 0 : 1;
}
