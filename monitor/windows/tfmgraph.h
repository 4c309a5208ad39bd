#pragma once
// The schedule graph: every open schedule run as one band.
#include <QDialog>

namespace corvane {

class TfmGraph : public QDialog {
    Q_OBJECT
public:
    explicit TfmGraph(QWidget* parent = nullptr);
};

}  // namespace corvane
