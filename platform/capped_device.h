#pragma once
// A device read with a cap: what a reader takes from a file or a pipe
// passes through it, and once the source has given more than the cap the
// read fails (over() holds) instead of handing on the bytes past it. A
// reader on top of it (QXmlStreamReader, a parser of lines) then stops
// with the data it has, so what it keeps stays within the cap plus its own
// buffer, however long the source is. The source is read only as far as
// asked, one chunk at a time; it is neither opened nor closed here.
#include <QIODevice>

namespace corvane {

class CappedDevice : public QIODevice {
public:
    CappedDevice(QIODevice& source, qint64 capBytes);

    bool isSequential() const override { return true; }
    // The source gave more than the cap: the read stopped there.
    bool over() const { return over_; }
    // Bytes handed on so far (at most the cap).
    qint64 passed() const { return passed_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& source_;
    qint64 cap_;
    qint64 passed_ = 0;
    bool over_ = false;
};

}  // namespace corvane
