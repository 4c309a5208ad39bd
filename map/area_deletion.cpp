#include "map/area_deletion.h"

#include <algorithm>
#include <climits>

#include "map/area_deletion_window.h"
#include "map/map_renderer.h"
#include "map/tile_cache_deletion.h"

#include <QCoreApplication>

namespace corvane {

namespace {

// The window hears of every visited file, and its events run after it.
class LiveProgress final : public ProgressSink {
public:
    explicit LiveProgress(ProgressSink& window) : window_(window) {}
    void progress(int done, int total) override
    {
        window_.progress(done, total);
        QCoreApplication::processEvents();
    }

private:
    ProgressSink& window_;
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
    if (!window.confirmed(deletionQuestionTitle(),
                          deletionQuestionText(rect.columns, rect.rows, layers))) {
        map_.refresh_screen();
        return;
    }
    running_ = true;
    window.begin(int(std::min<qint64>(rect.count() * layers, INT_MAX)));
    TileCacheDeletion deletion(root_, &map_.tileCache());
    LiveProgress progress(window);
    deletion.deleteArea(*kind, request.checkedCodes, rect, request.zoom, &progress);
    running_ = false;
    window.end();
    map_.refresh_screen();
}

}  // namespace corvane
