#include "data/window_write.h"

namespace corvane {

QString writeConnectFailureText(const QString& openError)
{
    return openError.isEmpty() ? QStringLiteral("нет соединения с базой") : openError;
}

WindowWrite::WindowWrite(const QString& name, QObject* parent)
    : QObject(parent), worker_(std::make_unique<DbWorker>(name))
{
}

WindowWrite::~WindowWrite() = default;

}  // namespace corvane
