/*
 * Keeps one label in step with the watched reads and the failures they left. Each event first
 * drops the read's old failure through forget(), then refresh() builds the text anew from both
 * lists. The reads are held as plain pointers and asked again on refresh(), so they must stay
 * alive as long as the note is in use.
 */
#include "data/windows/read_note.h"

#include "data/window_read.h"
#include "shell/language.h"

#include <QLabel>
#include <QStringList>

#include <algorithm>

namespace corvane {

ReadNote::ReadNote(QWidget* parent) : QObject(parent)
{
    label_ = new QLabel(parent);
    label_->setObjectName(QStringLiteral("lbRead"));
    label_->setWordWrap(true);
    label_->hide();
    connect(&Language::instance(), &Language::languageChanged, this, &ReadNote::refresh);
}

void ReadNote::watch(const WindowRead& read)
{
    if (!reads_.contains(&read))
        reads_.append(&read);
}

void ReadNote::forget(const WindowRead& read)
{
    // A read not watched before joins the end of the order here, so the sort in failed() finds an
    // index for it.
    watch(read);
    failures_.erase(std::remove_if(failures_.begin(), failures_.end(),
                                   [&read](const Failure& f) { return f.read == &read; }),
                    failures_.end());
}

void ReadNote::started(const WindowRead& read)
{
    forget(read);
    refresh();
}

void ReadNote::ended(const WindowRead& read)
{
    forget(read);
    refresh();
}

QString ReadNote::failed(const WindowRead& read, const QString& what, const QString& error, bool busy)
{
    forget(read);
    const QString text = readFailureText(what, error, busy);
    failures_.append({&read, text});
    std::stable_sort(failures_.begin(), failures_.end(), [this](const Failure& a, const Failure& b) {
        return reads_.indexOf(a.read) < reads_.indexOf(b.read);
    });
    refresh();
    return text;
}

void ReadNote::refresh()
{
    QStringList lines;
    for (const Failure& f : failures_)
        lines << f.text;
    const bool reading = std::any_of(reads_.begin(), reads_.end(), [](const WindowRead* r) { return r->isReading(); });
    // Failures come before "reading": while one list has failed, a running read of another is not
    // mentioned.
    if (!lines.isEmpty())
        label_->setText(lines.join(u'\n'));
    else if (reading)
        label_->setText(readingText());
    else
        label_->clear();  // no text of the language shown before is kept
    label_->setVisible(!lines.isEmpty() || reading);
}

}  // namespace corvane
