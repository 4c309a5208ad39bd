#include "app/map_wiring_downloads.h"

#include <QAction>
#include <QPointer>
#include <QToolButton>

#include "app/map_wiring.h"
#include "shell/app.h"

namespace corvane {

void wireTileDownloadControls(App& app, MapWiring& wiring)
{
    MapControls* controls = wiring.controls();
    if (!controls)
        return;
    MapWiring* w = &wiring;

    // The break button of the status bar ("Прервать") beside the progress
    // panel for the length of the queue download.
    TileDownloader* downloader = &wiring.tileDownloader;
    QObject::connect(downloader, &TileDownloader::progressStarted, downloader, [&app] {
        if (Frame* f = app.frame())
            f->showBreakButton(true);
    });
    QObject::connect(downloader, &TileDownloader::progressEnded, downloader, [&app] {
        if (Frame* f = app.frame())
            f->showBreakButton(false);
    });

    // The downloads run while the window goes on; the queue download's
    // starters (and the single-tile item) are grey for the length of a run.
    std::vector<QToolButton*> buttons;
    for (QToolButton* b : {controls->btDownload, controls->AdvGlowButton47, controls->AdvGlowButton26})
        if (b)
            buttons.push_back(b);
    std::vector<QPointer<QObject>> starters(buttons.begin(), buttons.end());
    if (controls->CustomItem4)
        starters.emplace_back(controls->CustomItem4);
    if (controls->itDownload)
        starters.emplace_back(controls->itDownload);
    const auto enableStarters = [starters](bool on) {
        for (const QPointer<QObject>& o : starters) {
            if (auto* b = qobject_cast<QToolButton*>(o.data()))
                b->setEnabled(on);
            else if (auto* a = qobject_cast<QAction*>(o.data()))
                a->setEnabled(on);
        }
    };
    QObject::connect(&wiring.tileDownloader, &TileDownloader::busyChanged, controls,
                     [enableStarters](bool busy) { enableStarters(!busy); });
    const auto runQueue = [w] { w->tileDownloader.btDownloadClick(w->map.tileQueue()); };
    for (QToolButton* b : buttons)
        QObject::connect(b, &QToolButton::clicked, controls, runQueue);
    if (controls->CustomItem4)
        QObject::connect(controls->CustomItem4, &QAction::triggered, controls, runQueue);
    if (controls->itDownload)
        QObject::connect(controls->itDownload, &QAction::triggered, controls, [w] {
            w->tileDownloader.itDownloadClick(w->mouse.clickLon, w->mouse.clickLat, w->map.curZoom);
        });
}

}  // namespace corvane
