#pragma once
// The status board "Объекты": one cell per tracked object, ten to a row,
// and the details of one object above them. A top-level stay-on-top window
// with a taskbar entry of its own. Its 40 ms timer redraws the grid every
// 13 ticks (one blink phase), the selected object's details every 101 and
// keeps a hint for 101 ticks after the last mouse movement. What a cell
// shows is chosen by StatusBoard; this window only paints it.
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QStringList>

class QTimer;
class QToolButton;

namespace corvane {

class App;
class Objects;
struct all_obj;
class StatusBoard;

// What a click on the grid and the busy mark reach outside the board.
class BoardActions {
public:
    virtual ~BoardActions() = default;
    // tcpBusy, manualDownload, busy, or the main window's picker disabled.
    virtual bool clickBlocked() = 0;
    virtual void selection_object(int index) = 0;
    virtual void kvit_obj() = 0;
    virtual void save_all_objects() = 0;
    virtual void boardClosed() = 0;  // btStatObjects goes up
};

class BoardImage;

class TfmStatObjects : public QDialog {
    Q_OBJECT
public:
    explicit TfmStatObjects(QWidget* parent = nullptr);

    // The board's logic and the objects it shows; without them the board
    // shows empty cells.
    void attach(App& app, Objects& objects, StatusBoard& board, BoardActions* actions);
    // Forgets them again (their owner ends before the window).
    void detach();

    bool statusBoardBusy = false;
    int selectedCell = -1;
    int boardStatsTick = 0;
    int boardDataTick = 0;
    int boardHintTick = 0;
    bool boardHintShown = false;

    void refresh_stats();
    void refresh_data(int index);
    void refresh_frame(bool step);
    void RevealHint(int x, int y, const QStringList& lines);
    void Timer1Timer();
    void imgMouseMove(int x, int y);
    void imgMouseUp(int x, int y);
    void AdvShapeButton1Click();
    // The main window chose entry index of the objects (its deferred object
    // change): the frame moves to that cell and the details follow it.
    void selectCell(int index);

    const QImage& gridImage() const { return grid_; }
    const QImage& dataImage() const { return data_; }
    QTimer* timer() const { return Timer1; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintCar(QPainter& p, int picture, int x, int y) const;
    // The last state of object `o` on the data picture: time, place, data
    // age, status, SIM, satellites, fuel, height, speed, link, course, ignition.
    void drawLastState(QPainter& p, const all_obj& o);

    QPointer<QObject> guard_;
    App* app_ = nullptr;
    Objects* objects_ = nullptr;
    StatusBoard* board_ = nullptr;
    BoardActions* actions_ = nullptr;
    QTimer* Timer1 = nullptr;
    QToolButton* AdvShapeButton1 = nullptr;
    BoardImage* img = nullptr;
    BoardImage* imData = nullptr;
    QImage grid_;
    QImage data_;
    int dataIndex_ = 0;  // the entry whose details data_ shows
    QImage boardHintBack;
    int boardHintBackX = 0;
    int boardHintBackY = 0;
    int boardHintX = 0;
    int boardHintY = 0;
    QStringList boardHintLines;
    double boardFrameAlpha = 255;
    double boardFrameStep = -20;
};

}  // namespace corvane
