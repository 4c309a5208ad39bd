/*
 * Forwards each kind of report to its own display; a balloon is shown as an error with a single Ok
 * button, and its answer is not used.
 */
#include "intake/service_report.h"

#include "shell/error_log.h"
#include "shell/message_balloon.h"
#include "shell/status_log.h"

namespace corvane {

void ProgramServiceReport::status(const QString& line) { status_.post(line, true); }

void ProgramServiceReport::errorLine(const QString& line) { errors_.errors_Lines_Add(line); }

void ProgramServiceReport::balloon(const QString& title, const QString& text)
{
    balloon_.ask(title, text, BalloonKind::Error, BalloonButtons::Ok);
}

}  // namespace corvane
