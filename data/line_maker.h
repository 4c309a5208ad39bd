#pragma once
// The lines of a streamed read, made on a thread of their own while the
// caller writes them, so that the server's sending, the making of the lines
// and the writing of the file overlap. The lines come in batches, in the
// order of the rows, each ending where the progress is told (every
// kProgressRows rows) or sooner at about a megabyte; a few batches wait at
// most, so memory stays small however large the table or its rows. The
// page belongs to the maker's thread from start() until finish() returns.
#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane {

class RawResultPage;

class LineMaker {
public:
    struct Batch {
        QByteArray bytes;
        qint64 rows = 0;
    };
    // Appends the line of the page's current row; false with *error ends
    // the reading with that error.
    using MakeLine = std::function<bool(QByteArray& out, const RawResultPage& row, QString* error)>;

    // idColumn >= 0: the rows must come in rising order of the integer in
    // that column; the first that does not ends the reading (outOfOrder()).
    LineMaker(RawResultPage& page, MakeLine makeLine, int idColumn = -1);
    ~LineMaker();
    LineMaker(const LineMaker&) = delete;
    LineMaker& operator=(const LineMaker&) = delete;

    void start();
    // The next batch; false at the end (see error()) or once stopped.
    bool next(Batch* batch);
    // Hands the bytes of a written batch back for the next one; those
    // grown large by a long row go.
    void recycle(QByteArray&& bytes);
    // Stops the reading (when not at its end yet) and waits for the thread.
    void finish();
    // The error that ended the reading; empty at its normal end. Valid once
    // next() has returned false.
    QString error() const;
    // True when a row came out of id order (no line of it or after it was
    // made). Valid once next() has returned false.
    bool outOfOrder() const;

private:
    QByteArray spareBytes();
    bool push(Batch&& batch);  // false when stopped
    void run();
    // The current row's id is above *last (and becomes it).
    bool risingId(qint64* last) const;

    RawResultPage& page_;
    const MakeLine makeLine_;
    const int idColumn_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;  // a batch waits, or the reading ended
    std::condition_variable room_;   // a batch was taken, or stop
    std::deque<Batch> full_;
    std::vector<QByteArray> spare_;
    QString error_;
    bool outOfOrder_ = false;
    bool done_ = false;
    bool stop_ = false;
};

}  // namespace corvane
