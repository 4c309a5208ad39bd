#pragma once
// The ribbon's buttons of the objects' views: "Все ТС" on each page
// (`btAll` in the tools group, `btAll_2` in the satellite group, `btAll_3` in
// the maps group; the three show one state) and "Приборы" (`btGPS`, the
// instruments panel) in the satellite group.
#include <QObject>
#include <QPointer>

#include <array>

class QToolButton;

namespace corvane {

class TForm1;

class ViewsButtons : public QObject {
    Q_OBJECT
public:
    explicit ViewsButtons(TForm1& form);
    ~ViewsButtons() override;

    // The "Все ТС" button of the page `tag` (0 tools, 1 satellite, 2 maps).
    QToolButton* allButton(int tag) const { return all_[size_t(tag)]; }
    QToolButton* btGPS() const { return gps_; }

    // The three "Все ТС" buttons pressed or released, without a click.
    void setAllDown(bool down);
    // "Приборы" released, without a click.
    void releaseGps();

signals:
    // A click on the "Все ТС" button of page `tag`, with its new state.
    void allClicked(int tag, bool down);
    void gpsClicked(bool down);
    // "Приборы" changed, by a click or from code (the window state's restore).
    void gpsToggled(bool down);

private:
    std::array<QPointer<QToolButton>, 3> all_;
    QPointer<QToolButton> gps_;
};

}  // namespace corvane
