#pragma once
// The data module: the database connections and the tables the windows share.
// A non-visual module, created once at start-up like the windows.
#include <QObject>

namespace corvane {

class Tmodul : public QObject {
    Q_OBJECT
public:
    explicit Tmodul(QObject* parent = nullptr);
};

}  // namespace corvane
