#pragma once
// The main window's floating instruments frame `pGPS` filled: one row with
// the speedometer half (InstrumentsPanel) at its left and the fuel side
// beside it, and the closing cross `lbClose` in the top-right corner. The
// cross lets the presses through to the frame; a left press in the corner
// is taken from the frame's drag and told as closePressed.
#include <QObject>
#include <QPointer>

class QBoxLayout;
class QFrame;
class QWidget;

namespace corvane {

class InstrumentsPanel;

// The frame's row, made on first use with a stretch that keeps the
// speedometer's side until the speedometer half takes it.
QBoxLayout* instrumentsRow(QFrame& frame);

class InstrumentsFrame : public QObject {
    Q_OBJECT
public:
    // The top-right corner of the frame that closes it.
    static constexpr int kCornerLeft = 348;
    static constexpr int kCornerBottom = 15;
    static bool inCorner(int x, int y) { return x >= kCornerLeft && y <= kCornerBottom; }

    explicit InstrumentsFrame(QFrame& frame);
    // The speedometer half and the cross go with it.
    ~InstrumentsFrame() override;

    InstrumentsPanel* panel() const;

signals:
    void closePressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<InstrumentsPanel> panel_;
    QPointer<QWidget> cross_;
};

}  // namespace corvane
