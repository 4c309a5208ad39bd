#pragma once
// Zip archives that hold one file under its own name, without a folder: the
// zipped database copies. Written with libzip (the archive is built beside
// its name and renamed into place when complete); read back as a stream
// whose checksum is checked at its end.
#include <QIODevice>
#include <QString>

#include <functional>

struct zip;
struct zip_file;

namespace corvane {

// Percent done 0..100; false cancels.
using ZipProgress = std::function<bool(int percent)>;

// Packs `filePath` into a new archive `zipPath` (an existing one is replaced
// only when the new one is complete) as one entry named like the file.
bool zipSingleFile(const QString& filePath, const QString& zipPath, const ZipProgress& progress = {},
                   QString* error = nullptr);

// True when the file begins like a zip archive ("PK\3\4" or an empty one).
bool looksLikeZip(const QString& path);

// The one entry of an archive, read as a sequential device. open() fails
// (with errorString()) when the archive cannot be read, holds more or fewer
// than one file, or holds it in a folder; a read past a damaged part or a
// checksum that does not match at the end fails the read.
class ZipEntryReader : public QIODevice {
public:
    explicit ZipEntryReader(QString zipPath);
    ~ZipEntryReader() override;

    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

    QString entryName() const { return entryName_; }
    qint64 entrySize() const { return entrySize_; }
    qint64 entryRead() const { return read_; }
    // A read failed (damaged data or checksum).
    bool failed() const { return failed_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void release();

    QString path_;
    QString entryName_;
    qint64 entrySize_ = 0;
    qint64 read_ = 0;
    bool eof_ = false;
    bool failed_ = false;
    zip* archive_ = nullptr;
    zip_file* file_ = nullptr;
};

}  // namespace corvane
