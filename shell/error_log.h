#pragma once
// The error panel's list ("Протокол ошибок"): time-stamped failures, in
// memory only. Every new entry asks for the panel to be shown; the list is
// emptied when an entry arrives while it holds more than 100000 entries.
// Lives on the main thread; an entry added from a worker is queued to it.
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class QStringListModel;

namespace corvane {

class ErrorLog : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 100000;
    // Date in the program's fixed short format, then the long time.
    static constexpr char kStampFormat[] = "dd-MM-yyyy HH:mm:ss";

    explicit ErrorLog(QObject* parent = nullptr);

    QStringListModel* model() const { return model_; }
    int entryCount() const;
    QString entry(int row) const;
    int currentRow() const { return currentRow_; }

    // Adds "<date> <time> <text>", selects it and asks for the panel.
    void errors_Lines_Add(const QString& text);
    // The whole list as one text, every entry followed by CR LF.
    QString copyText() const;
    // Empties the list; the panel stays as it is.
    void clear();

    // The clock of the time stamps (tests set a fixed one).
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

signals:
    void showRequested();
    void currentRowChanged(int row);

private:
    QStringListModel* model_;
    int currentRow_ = -1;
    std::function<QDateTime()> clock_;
};

}  // namespace corvane
