/*
 * Turns an area request into a tile rectangle, asks the user, and deletes the checked layers'
 * files while the window stays responsive. run() holds the sequence; LiveProgress sits between the
 * deletion and the window, passing counts out and the stop answer back. Because window events run
 * inside the deletion, running_ turns away a second run() arriving from them.
 */
#include "map/area_deletion.h"

#include <algorithm>
#include <climits>

#include "map/area_deletion_window.h"
#include "map/map_renderer.h"
#include "map/tile_cache_deletion.h"
#include "platform/worker_call.h"

#include <QCoreApplication>

namespace corvane {

namespace {

// The window hears of every visited file, and its events run after it;
// a close begun among them stops the run before the next file.
class LiveProgress final : public AreaDeletionProgress {
public:
    explicit LiveProgress(ProgressSink& window) : window_(window) {}
    void progress(int done, int total) override
    {
        done_ = done;
        window_.progress(done, total);
        QCoreApplication::processEvents();
    }
    bool goOn() override
    {
        // The answer is kept, so run() later judges by what the deletion was told, not by a close
        // that began afterwards.
        stopped_ = programClosing();
        return !stopped_;
    }
    bool stopped() const { return stopped_; }
    int done() const { return done_; }

private:
    ProgressSink& window_;
    int done_ = 0;
    bool stopped_ = false;
};

}  // namespace

AreaDeletion::AreaDeletion(MapRenderer& map, QString root) : map_(map), root_(std::move(root)) {}

void AreaDeletion::run(const AreaDeletionRequest& request, AreaDeletionWindow& window)
{
    if (running_ || !request.corner1.isSet() || !request.corner2.isSet())
        return;
    window.showTool();
    const AreaKind* kind = areaKindByTag(request.tag);
    TileRect rect;
    if (!kind || !areaTileRect(request.corner1, request.corner2, request.zoom, kind->family, rect))
        return;
    const int layers = int(request.checkedCodes.size());
    const bool yes = window.confirmed(deletionQuestionTitle(),
                                      deletionQuestionText(rect.columns, rect.rows, layers));
    if (programClosing())
        return;  // closing began during the question: nothing more is done
    if (!yes) {
        map_.refresh_screen();
        return;
    }
    running_ = true;
    // The total is capped at INT_MAX because the window counts in int; 5000 tiles with 3 layers
    // give 15000.
    const int total = int(std::min<qint64>(rect.count() * layers, INT_MAX));
    window.begin(total);
    TileCacheDeletion deletion(root_, &map_.tileCache());
    LiveProgress progress(window);
    int deleted = 0;
    {
        // The shutdown waits until the run has unwound.
        const NestedWaits::Scope open;
        // deleteArea returns the number deleted even when stopped early, which can be lower than
        // the number visited.
        deleted = deletion.deleteArea(*kind, request.checkedCodes, rect, request.zoom, &progress);
    }
    running_ = false;
    if (progress.stopped())
        window.statusLine(QStringLiteral("Удаление растров остановлено: программа закрывается; "
                                         "просмотрено файлов %1 из %2, удалено %3")
                              .arg(progress.done())
                              .arg(total)
                              .arg(deleted));
    // Reached after a stopped run too, so each begin() is paired with an end().
    window.end();
    if (!progress.stopped())
        map_.refresh_screen();
}

}  // namespace corvane
