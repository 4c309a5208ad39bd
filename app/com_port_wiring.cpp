/*
 * Connects the GPS receiver on a serial port to the main window and to the message intake. The
 * form's button drives the `ComPort`, which calls back here for its surroundings (the chosen
 * object, the connection, the local time) and to deliver fixes, table entries and errors. What
 * lies outside comes through `Parts`, whose members may be empty; each is tested at use and
 * replaced by a neutral answer.
 */
#include "app/com_port_wiring.h"

#include "intake/day_time.h"
#include "intake/windows/receiver_lines.h"
#include "intake/windows/source_mode_buttons.h"
#include "intake/windows/tfm_mess_gps.h"
#include "shell/app.h"
#include "shell/windows/tform1.h"

namespace corvane {

ComPortWiring::ComPortWiring(App& app, TForm1& form, SourceModeButtons& sources, Parts parts)
    : app_(app), sources_(sources), parts_(std::move(parts))
{
    port_ = std::make_unique<ComPort>(app.settings, app.session, *this);
    lines_ = std::make_unique<ReceiverLines>(form.gpsReceiverPanel());

    sources.modes.comPort = port_.get();
    // The sender is the port owned here and the receiver is `sources`, so Qt drops the connection
    // when either of them goes.
    QObject::connect(port_.get(), &ComPort::receiverTested, &sources,
                     [&sources](bool received) { sources.modes.receiverTested(received); });
    QObject::connect(&form, &TForm1::comClicked, port_.get(), [this] { port_->btCOMClick(); });
    app.pollingTimers.add(port_->tmTestCom());
    app.pollingTimers.add(port_->tmCom());
    if (parts_.shutdown)
        parts_.shutdown->parts().comPort = this;
}

ComPortWiring::~ComPortWiring()
{
    if (parts_.shutdown && parts_.shutdown->parts().comPort == this)
        parts_.shutdown->parts().comPort = nullptr;
    // The source modes hold a bare pointer, so it is cleared before the port it names is
    // destroyed.
    if (sources_.modes.comPort == port_.get())
        sources_.modes.comPort = nullptr;
    // The port goes before the lines because its callbacks, `showFix` among them, write to
    // `lines_`.
    port_.reset();
    lines_.reset();
}

// Without a callback the answer is -1, no object chosen.
int ComPortWiring::selectedObject() { return parts_.selectedObject ? parts_.selectedObject() : -1; }

IntakeObjects* ComPortWiring::objects() { return parts_.objects ? parts_.objects() : nullptr; }

ConnectionParams ComPortWiring::connection()
{
    return parts_.data ? parts_.data->localParams() : ConnectionParams();
}

bool ComPortWiring::messageLogOn()
{
    // Either is enough: the messages window is open, or the settings force the log.
    return sources_.state.messagesWindowDown || app_.settings.forceMessageLog;
}

void ComPortWiring::addtotable(const mess_auto_array& entries)
{
    if (TfmMessGps* window = app_.forms.fmMessGps.data())
        window->addtotable(entries);
}

void ComPortWiring::refresh_bads()
{
    if (parts_.refresh_bads)
        parts_.refresh_bads();
}

void ComPortWiring::status(const QString& line) { app_.Memo_Lines_Add(line, true); }

void ComPortWiring::showFix(const NmeaPanel& panel)
{
    lines_->showFix(panel);
}

void ComPortWiring::showError(const QString& title, const QString& text)
{
    app_.balloon.ask(title, text, BalloonKind::Error, BalloonButtons::Ok);
}

double ComPortWiring::localNow() { return local_now_days(); }

void ComPortWiring::closeComPort()
{
    // Shutdown reaches the port through this method; a port already gone is passed over.
    if (port_)
        port_->closeComPort();
}

}  // namespace corvane
