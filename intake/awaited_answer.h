#pragma once
// The one answer of an ObjectRowStore that a window waits for. The window
// asks the store and hands the request's ticket here with what follows the
// answer; it is told when the wait starts and ends (its buttons wait
// meanwhile). What follows runs only for the awaited ticket: not once the
// window dropped the wait (it was closed), and not while the program is
// closing.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace corvane {

class ObjectRowStore;

class AwaitedAnswer : public QObject {
    Q_OBJECT
public:
    // `blob` is empty for a save.
    using Then = std::function<void(const QByteArray& blob, const QString& error)>;

    explicit AwaitedAnswer(ObjectRowStore& store, QObject* parent = nullptr);

    void await(quint64 ticket, Then then);
    bool waiting() const { return ticket_ != 0; }
    // The awaited answer, when it comes, is not followed.
    void drop();

signals:
    void waitingChanged(bool waiting);

private:
    void answered(quint64 ticket, const QByteArray& blob, const QString& error);

    quint64 ticket_ = 0;  // 0: none awaited
    Then then_;
};

}  // namespace corvane
