/*
 * Searches cached map files for objects by name on a worker thread and reports to the main thread
 * through signals. A start first ends the earlier run; the worker then lists the files, reads them
 * one by one and posts its results as queued calls. Each run has its own cancel flag and run
 * number, and a posted call emits only while both still show that run as current.
 */
#include "geo/wiki_search.h"

#include <QMetaObject>
#include <QPointer>

#include "geo/wiki_reader.h"

namespace corvane {

std::vector<srcs> searchWikiFile(const QString& cacheRoot, const QString& file,
                                 const QString& lowerText)
{
    std::vector<srcs> out;
    wiki_kml_p objects;
    // With toPixels false the points stay longitude and latitude, as srcs needs them.
    parse_wiki_file(file, false, 0, 0, objects);  // a fault keeps what was read
    const int zoom = wikiFileZoom(cacheRoot, file);
    for (const wik& w : objects) {
        if (w.points.empty() || !w.name.toLower().contains(lowerText))
            continue;
        out.push_back({w.points.front().x(), w.points.front().y(), w.name, zoom});
    }
    return out;
}

WikiSearch::WikiSearch(QObject* parent) : QObject(parent) {}

WikiSearch::~WikiSearch() { stopThread(); }

void WikiSearch::stopThread()
{
    // The worker tests the flag between files, so the wait below can last until the file in hand
    // is read.
    if (cancel_)
        cancel_->store(true);
    if (thread_) {
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
    }
    // Calls still queued from the ended run carry the old number and are dropped on delivery.
    ++run_;
}

void WikiSearch::cancel()
{
    const bool was = running();
    stopThread();
    if (was)
        emit finished(true);
}

void WikiSearch::start(const QString& cacheRoot, const QString& text)
{
    cancel();
    auto flag = std::make_shared<std::atomic<bool>>(false);
    cancel_ = flag;
    const quint64 run = run_;
    const QString lower = text.toLower();
    QPointer<WikiSearch> self(this);
    // Delivered on the main thread, and only while this run is current.
    auto post = [self, run, flag](auto fn) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, run, flag, fn] {
                if (self && !flag->load() && self->run_ == run)
                    fn(self.data());
            },
            Qt::QueuedConnection);
    };
    thread_ = QThread::create([cacheRoot, lower, flag, post] {
        QStringList files;
        FindFile(cacheRoot + QStringLiteral("w3/"), QStringLiteral("xml"), files);
        const int count = int(files.size());
        post([count](WikiSearch* s) { emit s->filesCounted(count); });
        for (int i = 0; i < count && !flag->load(); ++i) {
            std::vector<srcs> found = searchWikiFile(cacheRoot, files[i], lower);
            // Posted before progress, so a file's results arrive ahead of its count.
            if (!found.empty())
                post([found](WikiSearch* s) { emit s->found(found); });
            post([i](WikiSearch* s) { emit s->progress(i + 1); });
        }
        post([](WikiSearch* s) {
            // The worker is done: its thread object goes now.
            if (s->thread_) {
                s->thread_->wait();
                delete s->thread_;
                s->thread_ = nullptr;
            }
            // thread_ is already null here, so receivers see running() as false.
            emit s->finished(false);
        });
    });
    thread_->start();
}

}  // namespace corvane
