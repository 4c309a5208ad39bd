#pragma once
// The tile and overlay URL templates that a database gets once, when its
// schema marker reaches 49: thirty settings rows, in the order they are set.
// Every other setting, the people's-map and TeleAtlas templates included, is
// left as it is.
#include <QString>
#include <QVector>

namespace corvane {

struct Settings;

struct UrlTemplate49 {
    QString Settings::*field;
    const char* name;  // the field's name in the settings catalogue
    QString value;
};

// The thirty templates in the order the upgrade sets them.
const QVector<UrlTemplate49>& urlTemplates49();

// Sets the thirty templates in `settings`.
void applyUrlTemplates49(Settings& settings);

}  // namespace corvane
