/*
 * Runs the download of map tiles for a rectangle whose corners live in the map's mouse object, in
 * the kLoadPick slot. The mouse, the map-centre buttons and typed edits write those corners;
 * setPickEdits puts them into the page and loadLayer_ is the map layer for them. btStartLoadClick
 * copies corners and page choices into the parameters of download_, whose signals then drive the
 * progress bar, the preview and the status log. Map and preview share one area, so showMap hides
 * the map before the run and the finished signal brings it back. Stopping goes through session
 * flags and askStop, not through a direct call.
 */
#include "app/map_wiring_areaload.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include "app/map_wiring.h"
#include "app/map_wiring_rasters.h"
#include "map/windows/area_kind_pages.h"
#include "map/windows/area_load_preview.h"
#include "map/windows/map_controls.h"
#include "map/windows/map_view.h"
#include "map/windows/rasters_panel.h"
#include "map/windows/tfminet.h"
#include "map/windows/tile_load_page.h"
#include "shell/app.h"
#include "shell/message_balloon.h"
#include "shell/numtext.h"

namespace corvane {

// The exact comparison works because cornerEdited stores the constant itself, not a computed
// value.
QString cornerText(double v) { return v == kCornerNotSet ? QString() : NumText(v); }

AreaLoadWiring::AreaLoadWiring(App& app, MapWiring& map, const QString& root)
    : app_(app),
      map_(map),
      loadLayer_(LayerSlot::Select3, kLoadPick, map.mouse, map.map, app.settings),
      download_(app.settings, map.inet, map.urls, root)
{
    if (RastersWiring* rasters = map_.rasters(); rasters && rasters->panel())
        page_ = addTileLoadTab(*rasters->panel()->pages);
    else
        page_ = new TileLoadPage;  // no panel: the page stands alone
    // The preview takes the map's place in the map area while a run goes.
    preview_ = new AreaLoadPreview(map_.controls() ? map_.controls()->area() : nullptr);

    map_.map.layers.add(loadLayer_);
    // From here on the mouse reaches this object by a raw pointer, as does the download through
    // ask; the destructor has to clear both.
    map_.mouse.parts.pickEdits[kLoadPick] = this;
    download_.ask = this;
    download_.setBreakFlag(&app_.session.manualDownloadBreak);
    wirePage();
    wireRun();
}

AreaLoadWiring::~AreaLoadWiring()
{
    // The order matters: with the question and the signal handlers detached first, cancel() can
    // neither open a dialog nor call back into a half-destroyed object.
    download_.ask = nullptr;
    QObject::disconnect(&download_, nullptr, nullptr, nullptr);
    download_.cancel();
    // Another object may have taken the slot since; only our own entry is cleared.
    if (map_.mouse.parts.pickEdits[kLoadPick] == this)
        map_.mouse.parts.pickEdits[kLoadPick] = nullptr;
    map_.map.layers.remove(loadLayer_);
    // With a parent, page and preview belong to Qt's widget tree; only a parentless one is deleted
    // here. The QPointers are null if the tree has already gone.
    if (page_ && !page_->parent())
        delete page_.data();
    if (preview_ && !preview_->parent())
        delete preview_.data();
}

TileLoadPage* AreaLoadWiring::page() const { return page_; }
QScrollArea* AreaLoadWiring::sbLoad() const { return preview_; }
QLabel* AreaLoadWiring::imLoad() const { return preview_ ? preview_->imLoad() : nullptr; }

void AreaLoadWiring::setPickEdits(const QString& lat1, const QString& lon1, const QString& lat2,
                                  const QString& lon2)
{
    if (!page_)
        return;
    // setText does not emit textEdited, so filling the edits never runs cornerEdited and the
    // corners are not overwritten by their own displayed text.
    page_->edZLat1->setText(lat1);
    page_->edZLon1->setText(lon1);
    page_->edZLat2->setText(lat2);
    page_->edZLon2->setText(lon2);
}

void AreaLoadWiring::showCorners()
{
    const LonLat a = map_.mouse.corner1[kLoadPick];
    const LonLat b = map_.mouse.corner2[kLoadPick];
    setPickEdits(cornerText(a.lat), cornerText(a.lon), cornerText(b.lat), cornerText(b.lon));
}

void AreaLoadWiring::selectBoxChanged()
{
    if (!page_)
        return;
    // setChecked emits toggled though not clicked; the blocker holds that back, so mirroring the
    // mouse's state stays one-way.
    const QSignalBlocker block(page_->chSelect2);
    page_->chSelect2->setChecked(map_.mouse.selectBox[kLoadPick]);
}

void AreaLoadWiring::cornerEdited()
{
    TileLoadPage* p = page_;
    // Each edit read as a number with "."; one that does not parse is unset.
    const auto read = [this](QLineEdit* e) {
        const QString text = e->text().trimmed();
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (ok)
            return v;
        if (!text.isEmpty())
            app_.statusLog.Memo_Lines_Add(QStringLiteral("Координата не распознана: ") + text);
        return kCornerNotSet;
    };
    MapMouse& mouse = map_.mouse;
    // All four edits are read again on each keystroke, so a half-typed number can unset its
    // coordinate until it parses.
    mouse.corner1[kLoadPick] = {read(p->edZLon1), read(p->edZLat1)};
    mouse.corner2[kLoadPick] = {read(p->edZLon2), read(p->edZLat2)};
    map_.map.refresh_screen();
}

void AreaLoadWiring::wirePage()
{
    TileLoadPage* p = page_;
    MapMouse& mouse = map_.mouse;
    QObject::connect(p->chSelect2, &QCheckBox::clicked, p,
                     [&mouse](bool on) { mouse.setSelectBox(kLoadPick, on); });
    QObject::connect(p->AdvGlowButton13, &QPushButton::clicked, p, [this, &mouse] {
        mouse.corner1[kLoadPick] = {map_.map.curLon, map_.map.curLat};
        showCorners();
        map_.map.refresh_screen();
    });
    QObject::connect(p->AdvGlowButton19, &QPushButton::clicked, p, [this, &mouse] {
        mouse.corner2[kLoadPick] = {map_.map.curLon, map_.map.curLat};
        showCorners();
        map_.map.refresh_screen();
    });
    QObject::connect(p->AdvGlowButton20, &QPushButton::clicked, p, [this, &mouse] {
        // The previous busy value is put back rather than false, so a busy state set by an outer
        // operation survives the reset.
        const bool wasBusy = app_.session.busy;
        app_.session.busy = true;
        mouse.corner1[kLoadPick] = LonLat{};
        mouse.corner2[kLoadPick] = LonLat{};
        showCorners();
        app_.session.busy = wasBusy;
        map_.map.refresh_screen();
    });
    for (QLineEdit* e : {p->edZLat1, p->edZLon1, p->edZLat2, p->edZLon2})
        QObject::connect(e, &QLineEdit::textEdited, p, [this] { cornerEdited(); });
    QObject::connect(p->btStartLoad, &QPushButton::clicked, p, [this] { btStartLoadClick(); });
    QObject::connect(p->btStopLoad, &QPushButton::clicked, p, [this] { btStopLoadClick(); });
}

void AreaLoadWiring::wireRun()
{
    // These handlers live as long as the download, not the page, so they hold a QPointer and check
    // it: the page can go earlier with the rasters panel.
    QPointer<TileLoadPage> p = page_;
    AreaDownload* run = &download_;
    QObject::connect(run, &AreaDownload::levelStarted, run,
                     [this, p](int level, int last, int, int, int maximum) {
                         if (!p)
                             return;
                         p->showLevelStarted(areaLevelText(level, last), maximum);
                         preview_->showPicture(download_.preview());
                         preview_->show();
                     });
    QObject::connect(run, &AreaDownload::passStarted, run, [p](int) {
        if (p)
            p->pbLoad->setValue(0);
    });
    QObject::connect(run, &AreaDownload::progress, run, [p](int position) {
        if (p)
            p->pbLoad->setValue(position);
    });
    QObject::connect(run, &AreaDownload::cellDrawn, run,
                     [this](int, int) { preview_->updatePicture(download_.preview()); });
    // Undoes the showRunning(false) that btStopLoadClick set when the stop was requested.
    QObject::connect(run, &AreaDownload::resumed, run, [p] {
        if (p)
            p->showRunning(true);
    });
    QObject::connect(run, &AreaDownload::levelFinished, run, [this](int) { preview_->hide(); });
    QObject::connect(run, &AreaDownload::statusLine, run,
                     [this](const QString& line) { app_.statusLog.Memo_Lines_Add(line); });
    // The result flag is ignored: the map returns and the page is reset however the run ended.
    QObject::connect(run, &AreaDownload::finished, run, [this, p](bool) {
        preview_->hide();
        preview_->clearPicture();
        if (p)
            p->showRunEnded();
        showMap(true);
        map_.map.refresh_screen();
    });
}

void AreaLoadWiring::showMap(bool on)
{
    MapControls* controls = map_.controls();
    // Remembered only when hiding, before showScrollBars changes anything. If the bars were off,
    // false is stored and showMap(true) leaves them off. A second showMap(false) without a
    // showMap(true) between would overwrite the remembered state.
    if (!on && controls && controls->sbHor)
        scrollBarsShown_ = !controls->sbHor->isHidden();
    if (MapView* view = map_.view())
        view->setVisible(on);
    if (controls)
        controls->showScrollBars(on && scrollBarsShown_);
}

void AreaLoadWiring::btStartLoadClick()
{
    TileLoadPage* p = page_;
    // Copied before the question, so the run covers the area as it was at the click; levels,
    // layers and the overwrite mark are read after the answer.
    const LonLat a = map_.mouse.corner1[kLoadPick];
    const LonLat b = map_.mouse.corner2[kLoadPick];
    if (!p || download_.running() || !a.isSet() || !b.isSet())
        return;
    // Like every other download by hand: only with right 1.
    if (app_.seams.shell.rightDenied(RightManualDownload))
        return;
    // Happens before the question, so it takes effect even if the user then declines.
    if (RastersWiring* rasters = map_.rasters())
        rasters->lock_rastrs();
    const int answer = app_.balloon.ask(areaDownloadQuestionTitle(), areaDownloadQuestionText(),
                                        BalloonKind::Confirmation, BalloonButtons::YesNo);
    if (!MessageBalloon::confirmed(answer))
        return;
    AreaDownloadParams params;
    params.corner1 = a;
    params.corner2 = b;
    params.firstLevel = p->spLevel->value();
    params.lastLevel = p->spLev2->value();
    params.tag = p->paMaps->currentTag();
    params.codes = p->paMaps->checkedCodes(params.tag);
    params.overwrite = p->chOverwrite->isChecked();
    // A break left over from an earlier stop must not carry into this run.
    app_.session.breakRequested = false;
    // The map gives way before start(), so the area is already free when the first level shows its
    // preview. If start() refuses, both changes are undone here; otherwise the finished handler
    // restores the map.
    showMap(false);
    p->paLev->show();
    if (!download_.start(params)) {
        p->paLev->hide();
        showMap(true);
    }
}

void AreaLoadWiring::btStopLoadClick()
{
    if (TileLoadPage* p = page_)
        p->showRunning(false);
    // Only requests the stop. The download watches manualDownloadBreak through the pointer given
    // in the constructor; the page stays in its stopping state until resumed or finished arrives.
    app_.session.breakRequested = true;
    app_.session.manualDownloadBreak = true;
}

bool AreaLoadWiring::askStop()
{
    // True means the user agreed to stop.
    return MessageBalloon::confirmed(app_.balloon.ask(areaStopQuestionTitle(),
                                                      areaStopQuestionText(),
                                                      BalloonKind::Confirmation,
                                                      BalloonButtons::YesNo));
}

void AreaLoadWiring::showBrowser(const QString& url)
{
    TfmInet* browser = app_.forms.fmInet.data();
    if (!browser)
        return;
    browser->edUrl->setText(url);
    // Modal: the caller continues only after the window is closed. Without a browser window the
    // call returns at once.
    browser->exec();
}

}  // namespace corvane
