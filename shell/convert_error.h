#pragma once
// The failure of a conversion between text and values (a malformed Base64
// text, a date that does not exist, a number that does not parse where a
// default is not acceptable).
#include <stdexcept>
#include <string>

#include <QString>

namespace corvane {

class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    explicit ConvertError(const char* message) : std::runtime_error(message) {}

    QString text() const { return QString::fromUtf8(what()); }
};

}  // namespace corvane
