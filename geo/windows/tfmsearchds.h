#pragma once
// "Населенные пункты": the settlements found around the current point,
// in their regions, with marks, the quick search (no hit list), view,
// expand and collapse. Stays on top beside the directory.
#include <QDialog>

namespace corvane {

class SettlementBrowser;

class TfmSearchDS : public QDialog {
    Q_OBJECT
public:
    explicit TfmSearchDS(QWidget* parent = nullptr);

    SettlementBrowser* browser = nullptr;
};

}  // namespace corvane
