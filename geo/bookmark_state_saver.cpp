/*
 * Saves the bookmarks' check states on the calling thread while a processing box reports progress.
 * Scope objects lock the controls and show the box, so every return undoes both. The caption
 * reaches the screen because messages are pumped after it changes.
 */
#include "geo/bookmark_state_saver.h"

#include "geo/bookmarks.h"
#include "map/zoom_control.h"
#include "shell/app.h"
#include "shell/language.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace corvane {

namespace {

// The processing box shown with a caption, and the map's picture under it
// kept, from construction to destruction.
class ProcessingBoxShown {
public:
    ProcessingBoxShown(Session& session, ZoomControl* zoom, const QString& caption) : session_(session), zoom_(zoom)
    {
        // Taken before the box is marked as shown; the destructor clears the box first and puts
        // the picture back last.
        if (zoom_)
            zoom_->get_buf_panel();
        session_.processingCaption = caption;
        session_.processingShown = true;
    }
    ~ProcessingBoxShown()
    {
        session_.processingShown = false;
        session_.processingCaption.clear();
        if (zoom_)
            zoom_->put_buf_panel(true);
    }
    ProcessingBoxShown(const ProcessingBoxShown&) = delete;
    ProcessingBoxShown& operator=(const ProcessingBoxShown&) = delete;

private:
    Session& session_;
    ZoomControl* zoom_;
};

void pumpMessages()
{
    // User input is held back, so no click or key is handled in the middle of the save.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

bool saveBookmarkStates(App& app, const Bookmarks& bookmarks, QSqlDatabase db, ZoomControl* zoom)
{
    const LongOperation controls(app, false);
    // Declared after the lock and so destroyed before it: the box goes first, then the controls
    // are released.
    const ProcessingBoxShown box(app.session, zoom, restr(603));
    pumpMessages();
    // The processing box counts the entries written.
    struct Caption final : ProgressSink {
        explicit Caption(App& app) : app(app) {}
        void progress(int done, int total) override
        {
            app.session.processingCaption =
                restr(604) + QString::number(done) + QLatin1Char('/') + QString::number(total);
            pumpMessages();
        }
        App& app;
    } caption(app);
    const CheckSaveReport report = bookmarks.save_state_bookmarks(db, &caption);
    if (!report.ok)
        app.Memo_Lines_Add(QStringLiteral("Состояние закладок не сохранено: ") + report.error);
    // Runs even when the bookmarks failed to save; the returned value speaks for the bookmarks
    // only.
    app.seams.geo.save_state_routes();
    return report.ok;
}

}  // namespace corvane
