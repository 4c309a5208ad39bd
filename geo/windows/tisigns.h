#pragma once
// The road-sign image sets of the bookmarks.
// A non-visual module, created once at start-up like the windows.
#include <QObject>

namespace corvane {

class Tisigns : public QObject {
    Q_OBJECT
public:
    explicit Tisigns(QObject* parent = nullptr);
};

}  // namespace corvane
