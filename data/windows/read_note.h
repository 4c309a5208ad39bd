#pragma once
// The note over a list that is read on a worker (WindowRead): "reading"
// while a read is under way, why the list is empty when a read gave up
// behind a table another workstation holds or failed, and nothing once the
// rows are in. One note may stand over the reads of several lists (the
// schedule panel's schedules and their points): their failures are shown
// one a line. A switch of language while a read is under way shows
// "reading" in the new language.
//
// The window tells the note when it starts or ends a read and when one
// failed; WindowRead hands a failure back once per read, so the text
// failed() returns is what the window puts in its log, once.
#include <QObject>
#include <QString>
#include <QVector>

class QLabel;
class QWidget;

namespace corvane {

class WindowRead;

class ReadNote : public QObject {
    Q_OBJECT
public:
    // The label ("lbRead", hidden until there is something to say) is made
    // a child of `parent`; the window places it in its layout.
    explicit ReadNote(QWidget* parent);

    QLabel* label() const { return label_; }

    // The note stands over `read`; the failures of several reads are shown
    // in the order they were watched (a read first told of otherwise comes
    // after those).
    void watch(const WindowRead& read);

    // A read of `read` started, or it answered with its rows or was
    // stopped: its earlier failure is dropped and the note shows what the
    // reads do now.
    void started(const WindowRead& read);
    void ended(const WindowRead& read);
    // `read` gave up behind a held table (`busy`) or failed with `error`:
    // the note says "<what> не прочитаны: …", which is returned for the log.
    QString failed(const WindowRead& read, const QString& what, const QString& error, bool busy);

private:
    struct Failure {
        const WindowRead* read = nullptr;
        QString text;
    };
    void forget(const WindowRead& read);
    void refresh();

    QLabel* label_ = nullptr;
    QVector<const WindowRead*> reads_;  // every read told of, in order
    QVector<Failure> failures_;         // in the order the reads were told of
};

}  // namespace corvane
