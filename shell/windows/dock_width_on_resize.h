#pragma once
// The main window's dock width taken again once a restore has given the
// window its width (FormControls::expectMainWidth): the dock panels are
// restored while the window still has its first, narrower size, and their
// saved widths are cut to the room the map leaves in it.
#include <QObject>

namespace corvane {

class TForm1;

class DockWidthOnResize : public QObject {
public:
    explicit DockWidthOnResize(TForm1& form1);

    // The window is being made `width` wide; once it is, the panel in front
    // is opened again at its saved width.
    void expect(int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void take();
    // Opened again, the panel in front takes its saved width within the room
    // the map leaves at the window's new width.
    void reopenFront();

    TForm1& form1_;
    int width_ = 0;
};

}  // namespace corvane
