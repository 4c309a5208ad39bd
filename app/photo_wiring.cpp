/*
 * Collects photo points from the cached files of the current redraw and opens the viewer for those
 * that were picked. The store is shared: the layer is built on it, the hints hold it as their
 * records, and openPhotoList looks up its indices there.
 */
#include "app/photo_wiring.h"

#include <QObject>

#include "app/map_wiring.h"
#include "geo/windows/tfmpano.h"
#include "shell/app.h"

namespace corvane {

PhotoWiring::PhotoWiring(App& app, MapWiring& map)
    : app_(app),
      map_(map),
      layer_(store_, map.map.curZoom, app.settings),
      context_(std::make_unique<QObject>())
{
    QObject::connect(&map_.map, &MapRenderer::redrawStarted, context_.get(), [this] { store_.redrawStarted(); });
    QObject::connect(&map_.map, &MapRenderer::overlayFileCached, context_.get(),
                     [this](const QString& code, const QString& path) {
                         if (const QString line = store_.overlayFile(code, path); !line.isEmpty())
                             app_.statusLog.Memo_Lines_Add(line);
                     });
    map_.map.layers.add(layer_);
    map_.hints.sources.photoPoints.records = &store_;
    map_.hints.parts.photoList = this;
}

PhotoWiring::~PhotoWiring()
{
    // Signals are cut before the pointers and the layer that lead to store_ are withdrawn.
    context_.reset();
    if (map_.hints.parts.photoList == this)
        map_.hints.parts.photoList = nullptr;
    if (map_.hints.sources.photoPoints.records == &store_)
        map_.hints.sources.photoPoints.records = nullptr;
    map_.map.layers.remove(layer_);
}

void PhotoWiring::openPhotoList(const std::vector<int>& photoPoints)
{
    std::vector<pano> picked;
    // Indices outside the present list are skipped: with 3 points, {0, 7, -1} picks only point 0.
    // The points are copied, so a later redraw does not change the picked ones.
    for (int i : photoPoints)
        if (i >= 0 && i < int(store_.points().size()))
            picked.push_back(store_.points()[size_t(i)]);
    if (picked.empty())
        return;
    auto* viewer = app_.forms.fmPano.data();
    if (!viewer)
        return;
    // The settings are handed over once per wiring, at the first opening that has photos and a
    // viewer.
    if (!settingsGiven_) {
        viewer->setSettings(app_.settings);
        settingsGiven_ = true;
    }
    viewer->showPhotos(std::move(picked));
    viewer->show();
    viewer->raise();
}

}  // namespace corvane
