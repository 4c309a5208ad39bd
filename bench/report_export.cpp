// A report grid of 100,000 rows and 6 columns leaving the program: the
// grid-to-text printing (the lines of "Rich1" with their colours), the
// .xlsx standard fill written by libxlsxwriter and the CSV file, each
// against writing the same text lines (the printed lines) to a plain file
// with QFile, measured in the same run.
//
// Usage: bench_report_export [rows]
#include "analysis/csv_export.h"
#include "analysis/grid_print.h"
#include "analysis/xlsx_export.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace corvane;

// Returns the shortest of the timed runs in milliseconds (nanoseconds divided by 1e6), since a
// slower run mostly shows what else the machine was doing. With runs at 0 or below f is not called
// and the start value 1e99 comes back.
template <typename F>
double bestMs(int runs, F f)
{
    double best = 1e99;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    ReportGrid grid;
    grid.columns = 6;
    // The heading is an ordinary first row of the grid and counts towards rows, which is why the
    // loop below starts at 1: 100,000 rows are this one and 99,999 of data.
    grid.addRow({QStringLiteral("Сообщение"), QStringLiteral("Точка"), QStringLiteral("Расстояние"),
                 QStringLiteral("Прибытие"), QStringLiteral("Убытие"), QStringLiteral("Время")});
    // The texts vary with i so that the rows differ: i = 125 gives distance 31.25 and, from 125 %
    // 60 = 5 padded to two digits, the arrival time 10:05:00.
    for (int i = 1; i < rows; ++i)
        grid.addRow({QStringLiteral("Стоянка %1").arg(i), QStringLiteral("Тверская улица, %1").arg(i % 300),
                     QString::number(i * 0.25), QStringLiteral("05-03-2024 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')),
                     QStringLiteral("05-03-2024 11:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')),
                     QStringLiteral("00:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'))});
    const QStringList header{QStringLiteral("Период:05-03-2024 - 06-03-2024"), QString()};

    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("lines.txt"));
    const QString xlsx = dir.filePath(QStringLiteral("r.xlsx"));
    const QString csv = dir.filePath(QStringLiteral("r.csv"));

    TextReport printed;
    // This has to come before the baseline, which writes the lines left in printed by the last of
    // these runs.
    const double printMs = bestMs(3, [&] { printed = gridReport(QStringLiteral("fr1"), header, grid); });
    // The UTF-8 conversion is part of the measured time, and so is the final flush, because the
    // QFile closes when the lambda returns.
    const double baseMs = bestMs(3, [&] {
        QFile f(plain);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        for (const RichLine& l : printed.lines) {
            f.write(l.text.toUtf8());
            f.write("\r\n", 2);
        }
    });
    // Building the sheet from the grid is timed together with writing it.
    const double xlsxMs = bestMs(2, [&] {
        if (!writeXlsx(xlsx, standardSheet(header, grid)))
            std::abort();
    });
    const double csvMs = bestMs(3, [&] {
        if (!export_tocsv(csv, header, grid, true))
            std::abort();
    });
    std::printf("rows: %d, columns: %d\n", rows, grid.columns);
    std::printf("baseline, the printed lines written to a file: %.1f ms\n", baseMs);
    std::printf("grid-to-text printing: %.1f ms, ratio %.2f\n", printMs, printMs / baseMs);
    // The size is read from the file on disk, so this must happen while dir still exists; its
    // destructor deletes the folder.
    std::printf(".xlsx standard fill: %.1f ms (%lld bytes), ratio %.2f\n", xlsxMs,
                static_cast<long long>(QFile(xlsx).size()), xlsxMs / baseMs);
    std::printf("CSV file: %.1f ms, ratio %.2f\n", csvMs, csvMs / baseMs);
    return 0;
}
