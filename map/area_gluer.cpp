/*
 * Paints a map area into picture files in one blocking call. glue() first passes a row of checks
 * and questions, any of which can end it before window.begin(), then hands glueAll() a job with
 * the plan, the tile painter and the progress object. PartTiles carries the progress back to the
 * window and returns its answer on whether to go on.
 */
#include "map/area_gluer.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

#include "map/glue.h"
#include "map/map_renderer.h"
#include "shell/settings.h"

namespace corvane {

namespace {

// The window's progress counts the tiles of the current part; the parts
// are counted by the window itself. The events run after every tile and
// part, so a stop asked meanwhile is heard after the part.
class PartTiles final : public GlueProgress {
public:
    PartTiles(GlueWindow& window, int tiles) : window_(window), tiles_(tiles) {}
    void tileDone() override
    {
        ++done_;
        // Whole percent, rounded down: 3 of 8 tiles give 37. The cap holds it at 100 if more tiles
        // are reported than were planned.
        window_.tilePercent(tiles_ > 0 ? std::min(100, done_ * 100 / tiles_) : 0);
        QCoreApplication::processEvents();
    }
    bool partDone(int k) override
    {
        done_ = 0;
        window_.partSaved(k);
        QCoreApplication::processEvents();
        return window_.goOn();
    }

private:
    GlueWindow& window_;
    const int tiles_;
    int done_ = 0;
};

}  // namespace

AreaGluer::AreaGluer(MapRenderer& map, const Settings& settings, QString root)
    : map_(map), settings_(settings), root_(std::move(root))
{
}

void AreaGluer::glue(const GlueRequest& request, GlueWindow& window)
{
    if (running_)
        return;
    const LonLat a = request.corner1;
    const LonLat b = request.corner2;
    if (!a.isSet() || !b.isSet())
        return;
    window.showTool();
    GluePlan plan;
    if (!makeGluePlan(a.lon, a.lat, b.lon, b.lat, request.zoom, settings_.baseMapType,
                      request.fragments, plan))
        return;
    if (!gluePartFits(plan)) {
        window.tooLarge();
        return;
    }
    if (!window.confirmed(glueQuestion(plan)))
        return;
    const QString pictures = root_ + QStringLiteral("pictures/");
    QDir().mkpath(pictures);
    const QString chosen = window.chooseFile(pictures);
    if (chosen.isEmpty())
        return;
    // PartTiles runs the event loop during the work, so glue() can be called again from there; the
    // flag makes that call return at once.
    running_ = true;
    window.begin(plan.parts);
    const TilePainter painter(map_.tileCache(), root_,
                              glueTileLayers(settings_, request.zoom, map_.showBlockNames));
    PartTiles progress(window, plan.columns * plan.rowsPerPart);
    GlueJob job;
    job.plan = plan;
    job.chosen = chosen;
    job.ozi = request.ozi;
    // The job holds plain pointers to painter and progress, which must stay alive until glueAll()
    // returns.
    job.painter = &painter;
    job.layers = &map_.layers;
    job.switches = LayerSwitches::fromSettings(settings_);
    job.progress = &progress;
    QStringList written;
    QString error;
    const bool ok = glueAll(job, &written, &error);
    window.finished();
    running_ = false;
    // The files written are listed even when glueAll() fails, and before the error.
    for (const QString& file : written)
        window.statusLine(QStringLiteral("Записан файл ") + file);
    if (!ok)
        window.failed(error);
    window.end();
}

}  // namespace corvane
