#pragma once
// Every window of the program fits the available area of its screen and
// keeps its frame on that screen.
//
// Installed once for the application, this filter looks at every top-level
// window as it is shown: one larger than the available area is made smaller
// (a dialog whose content cannot shrink that far gets a scroll area around
// its content first, its row of buttons staying below it), and one whose
// frame lies partly off the screen is moved onto it. Positions follow the
// frame's top left, as pos() reads them. A frame the window manager adds
// after the showing is waited for, and the window fitted again with it, so
// its title bar is on the screen too.
#include <QObject>
#include <QRect>

#include <vector>

class QWidget;

namespace corvane {

// The available area of every screen, the primary screen's first.
std::vector<QRect> availableScreenAreas();

class ScreenKeeper : public QObject {
    Q_OBJECT
public:
    // Installs the one filter on the application (again: nothing).
    static void install();

    // The available area of the screen that holds most of `window`'s frame
    // (the primary screen when it is on none).
    static QRect availableArea(const QWidget& window);
    // Fits `window` to availableArea() now: smaller when it is larger, the
    // frame moved inside when it sticks out (unless `keepPosition`).
    static void fit(QWidget& window, bool keepPosition = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ScreenKeeper(QObject* parent);
};

}  // namespace corvane
