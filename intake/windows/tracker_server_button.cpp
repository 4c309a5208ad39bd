#include "intake/windows/tracker_server_button.h"

#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "intake/intake_context.h"
#include "shell/language.h"
#include "intake/message_texts.h"
#include "intake/stored_row_state.h"
#include "intake/windows/tfm_mess_gps.h"
#include "shell/app.h"
#include "shell/local_time.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tfmoptions.h"
#include "shell/windows/tform1.h"

namespace corvane {

namespace {
const QString kServerName = QStringLiteral("Сервер сообщений: ");

// The room a grid cell leaves beside its text.
int cellPad(const QFontMetrics& fm) { return 2 * fm.horizontalAdvance(QLatin1Char('0')); }

// The session grid has two columns, the object and the session. Each line
// stays on one line, and the grid is wide enough for the longest texts
// ("Неизвестно", "Время:…Простой:…/60сек.", "Время сессии истекло!") so that
// the idle count is never cut off.
void layoutSessionGrid(QTableWidget& grid)
{
    grid.setColumnCount(2);
    grid.setHorizontalHeaderItem(0, new QTableWidgetItem(restr(41)));
    grid.setHorizontalHeaderItem(1, new QTableWidgetItem(restr(42)));
    grid.setWordWrap(false);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QFontMetrics fm(grid.font());
    const int pad = cellPad(fm);
    const int object = std::max(fm.horizontalAdvance(restr(469)), fm.horizontalAdvance(restr(41))) + pad;
    const QString longest = restr(470) + QStringLiteral("00000") + restr(471) + QStringLiteral("00000/60")
                            + restr(472);
    const int session = std::max(fm.horizontalAdvance(longest), fm.horizontalAdvance(restr(473))) + pad;
    grid.setColumnWidth(0, object);
    grid.setColumnWidth(1, session);
    grid.horizontalHeader()->setStretchLastSection(true);
    grid.setMinimumWidth(object + session + grid.verticalScrollBar()->sizeHint().width() + 2 * grid.frameWidth());
}
}  // namespace

TrackerServerButton::TrackerServerButton(App& app, TForm1& form, QObject* parent)
    : QObject(parent), app_(app), form_(&form)
{
    connect(&server_, &TrackerServer::sessionsChanged, this,
            [this](const TrackerSessionChanges& changes) { showSessions(changes); });
    connect(&server_, &TrackerServer::rowsStored, this, [this](const PendingRows& rows) { rowsStored(rows); });
    // The objects' last state (the board, the objects window) follows what
    // the server stores.
    connect(&server_, &TrackerServer::newestRowsStored, this, [this](const PendingRows& rows) {
        if (!objects)
            return;
        for (const pending_row& r : rows)
            if (double moment = 0; stored_moment(r, &moment))
                apply_stored_row(*objects, r, moment);
    });
    connect(&server_, &TrackerServer::statusLine, this,
            [this](const QString& line) { app_.Memo_Lines_Add(line, true); });
    connect(&server_, &TrackerServer::objectCreated, this, &TrackerServerButton::objectCreated);
    connect(&server_, &TrackerServer::storeFailed, this, [this](const QString& text) { storeReport(text, true); });
    connect(&server_, &TrackerServer::storeRecovered, this,
            [this](const QString& text) { storeReport(text, false); });
    // Connections that end together clean the future points once.
    connect(&server_, &TrackerServer::connectionEnded, this, [this] {
        if (badsQueued_)
            return;
        badsQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            badsQueued_ = false;
            emit connectionsEnded();
        });
    });
    if (auto* options = app.forms.fmOptions.data())
        connect(options, &QDialog::accepted, this, [this] { optionsApplied(); });
    connect(&form, &TForm1::serverClicked, this, [this](bool down) { btServerClick(down); });
    layoutSessionGrid(form.sessionGrid());
    showSessions({{TrackerSessionChange::Kind::Cleared, 0, {}}});
    app.seams.intake.server = &part_;
}

void TrackerServerButton::ServerPart::btServerClick(bool down)
{
    owner_.setButton(down);
    owner_.btServerClick(down);
}

TrackerServerButton::~TrackerServerButton()
{
    if (app_.seams.intake.server == &part_)
        app_.seams.intake.server = nullptr;
    server_.stop();
}

void TrackerServerButton::setButton(bool down)
{
    if (form_)
        form_->setServerButton(down);
}

void TrackerServerButton::btServerClick(bool down)
{
    if (!down) {
        // Automatic tracking in mode 3 lives on the server: it ends first.
        if (form_)
            form_->setTrackingButton(false);
        app_.seams.intake.btAutoTrackingClick(false);
        if (app_.session.closing) {
            // The program's end waits for the store within its bounds: a
            // table another workstation holds, or a server that hangs, does
            // not keep it; what was not stored is named in the close's list
            // (the devices, left unanswered, send it again).
            if (const qsizetype unstored = server_.stopBounded(); unstored > 0)
                app_.session.stoppedByClose << QStringLiteral("сообщения трекеров не записаны: %1").arg(unstored);
        } else {
            server_.stop();
        }
        // A stopped server stores nothing: its store fault no longer holds.
        if (form_)
            form_->setStoreFault(QString());
    } else if (!server_.isActive()) {
        const Settings& s = app_.settings;
        TrackerServerConfig config;
        config.port = s.trackerTcpPort;
        config.devicePassword = s.devicePassword;
        config.groupId = s.trackerGroupId;
        config.tzOffset = app_.session.tzOffset;
        if (hooks.database)
            config.database = hooks.database();
        if (hooks.adjustConfig)
            hooks.adjustConfig(config);
        QString error;
        if (server_.start(config, &error)) {
            server_.setMessageLog(messageLogOn());
            app_.Memo_Lines_Add(kServerName + QStringLiteral("порт ") + QString::number(server_.port()), true);
        } else {
            app_.Memo_Lines_Add(kServerName + QStringLiteral("не запущен: ") + error, true);
        }
    }
    // The button shows whether the server runs.
    setButton(server_.isActive());
}

bool TrackerServerButton::messageLogOn() const { return messagesButton_ || app_.settings.forceMessageLog; }

void TrackerServerButton::setMessagesWindow(TfmMessGps* window) { window_ = window; }

void TrackerServerButton::setMessagesButton(bool down)
{
    messagesButton_ = down;
    server_.setMessageLog(messageLogOn());
}

void TrackerServerButton::optionsApplied()
{
    if (!server_.isActive())
        return;
    server_.setMessageLog(messageLogOn());
    server_.setCredentials(app_.settings.devicePassword, app_.settings.trackerGroupId);
}

void TrackerServerButton::rowsStored(const PendingRows& rows)
{
    if (!window_ || !messageLogOn())
        return;
    IntakeContext ctx;
    ctx.tzOffset = app_.session.tzOffset;
    const bool seasonal = app_.settings.seasonalTime;
    ctx.correctDate = [seasonal](double t) { return correct_date(t, seasonal); };
    ctx.objects = objects;
    window_->addtotable(rows_window_entries(rows, EntryForm::Tracker, ctx));
}

void TrackerServerButton::storeReport(const QString& text, bool failed)
{
    // In mode 3 the status log is hidden: the error panel and the status
    // bar say it too. The failure stays in the status bar until storing
    // works again, whatever else writes there meanwhile (the control-point
    // run clears its progress every pass); the news that it works again is
    // an ordinary line.
    const QString line = kServerName + text;
    app_.Memo_Lines_Add(line, true);
    app_.errors_Lines_Add(line);
    if (!form_)
        return;
    if (failed) {
        form_->setStoreFault(line);
    } else {
        form_->setStoreFault(QString());
        form_->setStatusText(StatusPanel::Activity, line);
    }
}

void TrackerServerButton::showSessions(const TrackerSessionChanges& changes)
{
    // A setting changed elsewhere than in the options dialog still reaches
    // the server with the next session report.
    optionsApplied();
    if (!form_)
        return;
    QTableWidget* grid = &form_->sessionGrid();
    const QFontMetrics fm(grid->font());
    const int pad = cellPad(fm);
    auto setRow = [&](int row, const TrackerSessionRow& texts) {
        if (row < 0 || row >= grid->rowCount())
            return;
        const QString cells[2] = {texts.object, texts.session};
        for (int c = 0; c < 2 && c < grid->columnCount(); ++c) {
            QTableWidgetItem* item = grid->item(row, c);
            if (!item) {
                item = new QTableWidgetItem;
                grid->setItem(row, c, item);
            }
            item->setText(cells[c]);
            // The language refresh fits the columns to what the grid held
            // then (often nothing): a column grows again to its longest text.
            const int wanted = fm.horizontalAdvance(cells[c]) + pad;
            if (grid->columnWidth(c) < wanted)
                grid->setColumnWidth(c, wanted);
        }
    };
    using Kind = TrackerSessionChange::Kind;
    for (const TrackerSessionChange& c : changes) {
        switch (c.kind) {
        case Kind::Added:
            // An empty table shows one empty row, which the first session takes.
            if (sessionRows_ > 0)
                grid->insertRow(c.row);
            ++sessionRows_;
            setRow(c.row, c.texts);
            break;
        case Kind::Changed:
            setRow(c.row, c.texts);
            break;
        case Kind::Removed:
            if (sessionRows_ > 1)
                grid->removeRow(c.row);
            else
                setRow(0, {});
            sessionRows_ = std::max(0, sessionRows_ - 1);
            break;
        case Kind::Cleared:
            grid->setRowCount(1);
            setRow(0, {});
            sessionRows_ = 0;
            break;
        }
    }
}

}  // namespace corvane
