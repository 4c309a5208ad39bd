#pragma once
// The service operations' lines and balloons in the running program: the
// status log, the errors panel and the message balloon, each of which
// hands a worker's call to the main thread.
#include "intake/service_config.h"

namespace corvane {

class ErrorLog;
class MessageBalloon;
class StatusLog;

class ProgramServiceReport : public ServiceReport {
public:
    ProgramServiceReport(StatusLog& status, ErrorLog& errors, MessageBalloon& balloon)
        : status_(status), errors_(errors), balloon_(balloon)
    {
    }
    void status(const QString& line) override;
    void errorLine(const QString& line) override;
    void balloon(const QString& title, const QString& text) override;

private:
    StatusLog& status_;
    ErrorLog& errors_;
    MessageBalloon& balloon_;
};

}  // namespace corvane
