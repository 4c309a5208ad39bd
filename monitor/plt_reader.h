#pragma once
// Reading an OziExplorer track point file: the two header lines that must
// match exactly, three ignored lines, the point count, then one point per
// line. Fields are split by ParseNMEA and trimmed; a point's break mark
// (third field) is 0 or 1, both kept; heights are feet (-777: none). A
// count of 0 (as other programs write it) reads the points to the end of
// the file.
#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace corvane {

struct PltPoint {
    double lat = 0;
    double lon = 0;
    qint32 height = 0;  // metres, Round(feet x 0.3048); 0 for a missing altitude
    double t = 0;       // the stored moment as a day count
};

class PltReader {
public:
    enum class Header { Ok, Rejected, BadCount };
    enum class Line { Point, Skipped, End, Cut, Bad };

    explicit PltReader(QIODevice& file) : file_(file) {}

    // Reads lines 1 to 6. Rejected: line 1 or 2 is not the format's header;
    // BadCount: line 6 is no whole number (or the file ends before it).
    Header readHeader();
    int count() const { return count_; }

    // The next point line. Skipped: its break mark is neither 0 nor 1;
    // End: all announced lines were read; Cut: the file ended before them;
    // Bad: fewer than five fields or a field that is not a number (*why says
    // which, in Russian as the import's message).
    Line next(PltPoint& out, QString* why = nullptr);
    // The number of the last line read (1 = the first line of the file).
    int lineNumber() const { return line_; }

private:
    bool readLine(QString& out);

    QIODevice& file_;
    int count_ = 0;
    int read_ = 0;
    int line_ = 0;
};

}  // namespace corvane
