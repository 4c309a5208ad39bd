#pragma once
// The offline Wikimapia name search: every cached w3 file read in a worker
// thread, each object whose name holds the text (any letter case) listed
// with its first vertex and the zoom of its tile. Results, progress and the
// end reach the main thread by queued calls; a search can be cancelled.
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace corvane {

struct srcs {
    double lon = 0;
    double lat = 0;
    QString name;
    qint32 zoom = 0;
};

// The results of one file whose objects' names hold `lowerText`.
std::vector<srcs> searchWikiFile(const QString& cacheRoot, const QString& file,
                                 const QString& lowerText);

class WikiSearch : public QObject {
    Q_OBJECT
public:
    explicit WikiSearch(QObject* parent = nullptr);
    ~WikiSearch() override;

    // Starts a search over cacheRoot + "w3/" (cacheRoot with trailing '/');
    // a search still going is cancelled first.
    void start(const QString& cacheRoot, const QString& text);
    // Ends the search at once: no more results or progress arrive.
    void cancel();
    bool running() const { return thread_ != nullptr; }

signals:
    void filesCounted(int files);
    void found(const std::vector<corvane::srcs>& results);
    void progress(int filesDone);
    void finished(bool cancelled);

private:
    void stopThread();

    QThread* thread_ = nullptr;
    std::shared_ptr<std::atomic<bool>> cancel_;
    quint64 run_ = 0;
};

}  // namespace corvane
