#pragma once
// The area download's preview `sbLoad`: the picture of the level being
// fetched (`imLoad`), in the map area's place while a run goes (hidden
// otherwise), scrolled where it is larger than the area.
#include <QScrollArea>

class QImage;
class QLabel;

namespace corvane {

class AreaLoadPreview : public QScrollArea {
    Q_OBJECT
public:
    // Laid over the whole of the map area's grid; no area: it stands alone.
    explicit AreaLoadPreview(QWidget* mapArea);

    QLabel* imLoad() const { return imLoad_; }

    // A new picture, the label sized to it.
    void showPicture(const QImage& picture);
    // The picture drawn on since; a null one leaves the last.
    void updatePicture(const QImage& picture);
    void clearPicture();

private:
    QLabel* imLoad_;
};

}  // namespace corvane
