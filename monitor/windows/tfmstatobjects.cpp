/*
 * Draws a status board of all objects, ten 41-pixel cells to a row, and a details panel for one
 * object. Both are QImages that the painting methods change and two BoardImage widgets show, so
 * each change ends with an update(). While the window is shown a 40 ms timer pulses the selection
 * frame, rebuilds the grid about twice a second and redraws the selected object's details about
 * every four seconds. The hint box is painted into the grid itself, with the pixels under it kept
 * aside. attach() lends the data; without it the board is drawn empty.
 */
#include "monitor/windows/tfmstatobjects.h"

#include "data/objects.h"
#include "monitor/status_board.h"
#include "monitor/windows/board_pictures.h"
#include "monitor/windows/lamp_pictures.h"
#include "intake/day_time.h"
#include "shell/app.h"
#include "shell/durations.h"
#include "shell/geo_math.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/local_time.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace corvane {

// A picture the window paints; mouse movement and releases go to the board.
class BoardImage : public QWidget {
public:
    // Tracking is switched on so that moves arrive with no button held, which the hover hint
    // depends on.
    BoardImage(const QImage& image, QWidget* parent) : QWidget(parent), image_(image) { setMouseTracking(true); }
    std::function<void(int, int)> moved;
    std::function<void(int, int)> released;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, image_);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (moved)
            moved(e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (released)
            released(e->position().toPoint().x(), e->position().toPoint().y());
    }

private:
    // A reference, not a copy: when resizeEvent() puts a new image into grid_, this widget paints
    // it without being told. The referenced image must outlive every paint.
    const QImage& image_;
};

namespace {

// Opaque on purpose: refresh_frame() also draws with it to wipe the previous frame.
constexpr QRgb kGridBack = 0xFF7B9DD8;
constexpr int kCell = 41;

QColor argb(quint32 v)
{
    // fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would ignore; the
    // half-transparent colours here need it.
    return QColor::fromRgba(v);
}

// Window colours are written blue, green, red.
QColor bgr(quint32 v)
{
    // For example 0xE1FFFF gives red FF, green FF and blue E1, a pale yellow.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QFont tahoma(int pixels)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixels);
    return f;
}

// The identifier as text for the header. With per-object tables the first 16 characters are read
// as a hexadecimal number and shown in decimal, so "1F" becomes 31, followed by imeis when there
// is one. Text that is not hexadecimal is shown as it is.
QString identifier(const obj& o, bool perObject)
{
    if (o.imei.isEmpty())
        return QStringLiteral("---");
    if (!perObject)
        return o.imei;
    bool ok = false;
    // Sixteen hex digits just fill 64 bits, so the parse cannot overflow. The cast to signed makes
    // values from 8000000000000000 up come out negative.
    const qint64 v = qint64(o.imei.left(16).toULongLong(&ok, 16));
    if (!ok)
        return o.imei;
    QString out = QString::number(v);
    if (!o.imeis.isEmpty())
        out += QStringLiteral(" / ") + o.imeis;
    return out;
}

}  // namespace

TfmStatObjects::TfmStatObjects(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmStatObjects"));
    setWindowTitle(QStringLiteral("Объекты"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                   | Qt::WindowSystemMenuHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    AdvShapeButton1 = new QToolButton(this);
    AdvShapeButton1->setObjectName(QStringLiteral("AdvShapeButton1"));
    AdvShapeButton1->setToolTip(QStringLiteral("Сменить статус выбранного объекта"));
    AdvShapeButton1->setIcon(QIcon(QPixmap::fromImage(boardPicture(27))));
    AdvShapeButton1->setFixedHeight(30);
    layout->addWidget(AdvShapeButton1);
    data_ = QImage(406, 102, QImage::Format_ARGB32_Premultiplied);
    data_.fill(Qt::black);
    imData = new BoardImage(data_, this);
    imData->setObjectName(QStringLiteral("imData"));
    imData->setFixedSize(406, 102);
    layout->addWidget(imData, 0, Qt::AlignHCenter);
    grid_ = QImage(414, 366, QImage::Format_ARGB32_Premultiplied);
    grid_.fill(kGridBack);
    img = new BoardImage(grid_, this);
    img->setObjectName(QStringLiteral("img"));
    img->setMinimumSize(414, 366);
    layout->addWidget(img, 1);
    setMinimumWidth(422);
    // The width limits keep the grid at ten columns: 414 / 41 and 430 / 41 both give 10, and the
    // cell numbering relies on that count.
    setMaximumWidth(430);
    resize(422, 30 + 110 + 366);
    img->moved = [this](int x, int y) { imgMouseMove(x, y); };
    img->released = [this](int x, int y) { imgMouseUp(x, y); };
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(40);
    connect(Timer1, &QTimer::timeout, this, &TfmStatObjects::Timer1Timer);
    connect(AdvShapeButton1, &QToolButton::clicked, this, &TfmStatObjects::AdvShapeButton1Click);
    // The details are a picture drawn with the texts of the moment: drawn
    // again on a switch of language.
    connect(&Language::instance(), &Language::languageChanged, this, [this] { refresh_data(dataIndex_); });
}

// Keeps plain pointers and owns none of them: the objects must live until detach() is called or
// this window is gone.
void TfmStatObjects::attach(App& app, Objects& objects, StatusBoard& board, BoardActions* actions)
{
    app_ = &app;
    objects_ = &objects;
    board_ = &board;
    actions_ = actions;
}

// With the pointers cleared every later repaint, such as one after a language switch, falls back
// to the empty drawing.
void TfmStatObjects::detach()
{
    Timer1->stop();
    app_ = nullptr;
    objects_ = nullptr;
    board_ = nullptr;
    actions_ = nullptr;
}

void TfmStatObjects::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A taskbar entry of its own: not transient for the main window.
    if (QWindow* w = windowHandle())
        w->setTransientParent(nullptr);
    // The grid and the details of the first object are drawn now, so the window does not wait for
    // the first timer ticks. The counters restart with them.
    refresh_stats();
    refresh_data(0);
    boardStatsTick = boardDataTick = boardHintTick = 0;
    Timer1->start();
}

void TfmStatObjects::closeEvent(QCloseEvent* event)
{
    // No repainting while the window is closed; showEvent() starts the timer again.
    Timer1->stop();
    if (actions_)
        actions_->boardClosed();
    QDialog::closeEvent(event);
}

void TfmStatObjects::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (img && img->size() != grid_.size() && img->width() > 0 && img->height() > 0) {
        grid_ = QImage(img->size(), QImage::Format_ARGB32_Premultiplied);
        grid_.fill(kGridBack);
        // The saved pixels belong to the old picture, so the hint is given up here. Left set, the
        // flag would make refresh_stats() draw the hint again.
        boardHintShown = false;
        try {
            // Exceptions must not leave a Qt event handler. After a failure the grid stays plain
            // until a later refresh succeeds.
            refresh_stats();
        } catch (...) {
        }
    }
}

void TfmStatObjects::paintCar(QPainter& p, int picture, int x, int y) const
{
    const LampPictures& pics = LampPictures::instance();
    const int count = LampPictures::kCarSets * 6;
    // Six pictures to a set. The double remainder wraps any number into the range, negative ones
    // too: -1 gives the last picture, where a single % would leave -1.
    p.drawImage(x, y, pics.car(((picture % count) + count) % count));
}

// Rebuilds the whole grid picture: backgrounds, then the pictures of each object, then the hint on
// top. This also wipes the selection frame, which the next refresh_frame() draws again. While the
// session's start is pending the old picture stays.
void TfmStatObjects::refresh_stats()
{
    if (app_ && app_->session.startupPending)
        return;
    const QVector<BoardCell> cells = board_ ? board_->refresh_stats() : QVector<BoardCell>();
    const int count = objects_ ? objects_->size() : 0;
    const int W = grid_.width();
    const int H = grid_.height();
    grid_.fill(kGridBack);
    QPainter p(&grid_);
    for (int c = 0; c <= W / kCell - 1; ++c)
        for (int r = 0; r <= H / kCell; ++r) {
            // Cells past the last object get the empty background, so the board is filled to its
            // lower edge.
            const int n = r * 10 + c;
            const int bg = n < cells.size() ? cells[n].background : BgEmpty;
            p.drawImage(c * kCell + 2, r * kCell + 2, boardBackground(bg));
        }
    // The cells and the object list come from different places, so the loop stops at the shorter
    // of the two.
    for (int i = 0; i < cells.size() && i < count; ++i) {
        const BoardCell& cell = cells[i];
        const all_obj& o = objects_->allObjects[std::size_t(i)];
        // The top left corner for the small pictures. Object 23 is in column 3, row 2, which gives
        // x0 = 3 * 41 + 4 = 127 and y0 = 2 * 41 + 4 = 86.
        const int x0 = (i % 10) * kCell + 4;
        const int y0 = (i / 10) * kCell + 4;
        if (cell.motionDrawn) {
            if (cell.motionCar)
                paintCar(p, 6 * o.obj.icon, x0 - 16, y0 - 16);
            else
                p.drawImage(x0, y0, boardPicture(cell.motion));
        }
        if (cell.freshnessDrawn)
            p.drawImage(x0 + 19, y0 + 19, boardPicture(cell.freshness));
        if (cell.statusDrawn)
            p.drawImage(x0 + 19, y0, boardPicture(cell.status));
        p.drawImage(x0, y0 + 19, boardPicture(cell.fuel));
        // Picture 13 goes without bars. The others get bars growing upwards from y0 + 35, so a
        // bar1 of 10 starts at y0 + 25. A negative bar2 means one bar 4 pixels wide, otherwise two
        // of 2 pixels stand side by side.
        if (cell.fuel != 13) {
            const QColor bar = argb(cell.fuel == 12 ? 0xFFFF00FF : 0xFF0080FF);
            p.fillRect(QRect(x0, y0 + 35 - cell.bar1, cell.bar2 >= 0 ? 2 : 4, cell.bar1), bar);
            if (cell.bar2 >= 0)
                p.fillRect(QRect(x0 + 2, y0 + 35 - cell.bar2, 2, cell.bar2), bar);
        }
        if (cell.crossed) {
            p.setPen(QPen(argb(0x7FEF8900), 3));
            p.drawLine(x0, y0, x0 + 35, y0 + 35);
            p.drawLine(x0, y0 + 35, x0 + 35, y0);
        }
    }
    p.end();
    // The flag is dropped first so that RevealHint() saves the freshly drawn pixels under the box.
    // With it set, the old patch would be kept and later put back over newer cells. The painter
    // above had to end, since an image takes only one at a time.
    if (boardHintShown) {
        boardHintShown = false;
        RevealHint(boardHintX, boardHintY, boardHintLines);
    }
    img->update();
}

// Draws the frame round the selected cell, and with `step` moves its opacity on. It goes from 0 to
// 255 in 13 steps of 20 and back in 13, about a second for the whole pulse at 40 ms a tick.
void TfmStatObjects::refresh_frame(bool step)
{
    if (selectedCell < 0)
        return;
    if (step) {
        boardFrameAlpha += boardFrameStep;
        // Clamped at both ends before turning: 240 + 20 becomes 255, and 15 - 20 becomes 0, so the
        // value is always a valid alpha.
        if (boardFrameAlpha < 0) {
            boardFrameAlpha = 0;
            boardFrameStep = 20;
        } else if (boardFrameAlpha > 255) {
            boardFrameAlpha = 255;
            boardFrameStep = -20;
        }
    }
    const int row = selectedCell / 10;
    const int column = selectedCell - row * 10;
    QPainter p(&grid_);
    const QRect r(column * kCell + 1, row * kCell + 1, kCell, kCell);
    // The old frame is painted out in the background colour first. Translucent strokes laid over
    // each other would add up, and the frame would never fade.
    p.setPen(QPen(argb(kGridBack), 2));
    p.drawRect(r);
    p.setPen(QPen(QColor(0xFF, 0x50, 0x00, int(std::nearbyint(boardFrameAlpha))), 2));
    p.drawRect(r);
    p.end();
    img->update();
}

void TfmStatObjects::selectCell(int index)
{
    // Only the number is stored, with a negative one meaning no selection. The frame moves at the
    // coming timer ticks, and the old one goes with the next refresh_stats().
    selectedCell = index;
}

// Paints the hint box into the grid near the mouse, one car picture and text per line. It may be
// called again and again for the same hint: the timer does so to keep the box above the pulsing
// frame.
void TfmStatObjects::RevealHint(int x, int y, const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    const QFont font = tahoma(18);
    const QFontMetrics fm(font);
    int maxW = 0;
    QString widest;
    for (const QString& line : lines) {
        const int w = fm.horizontalAdvance(line) + 18;
        if (w > maxW) {
            maxW = w;
            widest = line;
        }
    }
    // Room for the car picture left of the text: a widest line of 50 pixels gives 50 + 18 + 40 =
    // 108.
    int BW = maxW + 40;
    const int P = fm.height() + 3;
    int BH = P * int(lines.size()) + 6;
    const int W = grid_.width();
    const int H = grid_.height();
    // Pushed back inside the picture: at a width of 414, a 108 pixel box asked for at 400 lands at
    // 306. If the box is larger than the picture, it starts at 0 and is cut to the picture's size.
    if (x + BW > W)
        x = W - BW;
    if (y + BH > H)
        y = H - BH;
    x = std::max(0, x);
    y = std::max(0, y);
    if (x + BW > W)
        BW = W;
    if (y + BH > H)
        BH = H;

    QImage box(BW, BH, QImage::Format_ARGB32_Premultiplied);
    box.fill(bgr(0xE1FFFF));
    QPainter p(&box);
    p.setPen(bgr(0x57280C));
    p.drawRect(0, 0, BW - 1, BH - 1);
    p.drawRect(1, 1, BW - 3, BH - 3);
    p.setFont(font);
    for (int j = 0; j < lines.size(); ++j) {
        const int t = j * P + 6;
        // Lines that no longer fit a box cut in height are left out.
        if (t >= BH - 12)
            break;
        int found = 0;
        bool ok = false;
        // imgMouseMove() passes the object's id as the line, so the number is looked up again to
        // find which car picture belongs to it.
        const qint32 id = lines[j].toInt(&ok);
        if (objects_ && ok)
            for (int k = 0; k < objects_->size(); ++k)
                if (objects_->allObjects[std::size_t(k)].obj.id_obj == id)
                    found = k;
        const int set = objects_ && objects_->valid(found) ? objects_->allObjects[std::size_t(found)].obj.icon : 0;
        paintCar(p, 6 * set + 2, -2, t - 12);
        p.drawText(48, t - 2 + fm.ascent(), lines[j]);
    }
    p.end();
    // The pixels underneath are saved only when the box first appears. On a repeated call the grid
    // already holds the box, and the copy would contain the hint itself.
    if (!boardHintShown) {
        boardHintBackX = x;
        boardHintBackY = y;
        boardHintBack = grid_.copy(x, y, BW, BH);
        boardHintShown = true;
    }
    QPainter g(&grid_);
    g.drawImage(x, y, box);
    g.end();
    img->update();
}

// One tick of 40 ms. The grid is rebuilt on every 13th, before the frame, because the rebuild
// wipes it. Exceptions are held back here, and after one the details are not refreshed in that
// tick.
void TfmStatObjects::Timer1Timer()
{
    bool failed = false;
    try {
        if (++boardStatsTick > 12) {
            boardStatsTick = 0;
            refresh_stats();
        }
        refresh_frame(true);
        ++boardDataTick;
    } catch (...) {
        failed = true;
    }
    if (!failed && boardDataTick > 100) {
        boardDataTick = 0;
        // Hovering may have put another object into the details; this brings the selected one
        // back.
        if (selectedCell >= 0) {
            try {
                refresh_data(selectedCell);
            } catch (...) {
            }
        }
    }
    if (boardHintShown) {
        // The hint lasts 100 ticks, about four seconds, after the last mouse move. Then only its
        // state is dropped, and the next refresh_stats() paints the box away.
        if (++boardHintTick <= 100) {
            RevealHint(boardHintX, boardHintY, boardHintLines);
        } else {
            boardHintTick = 0;
            boardHintLines.clear();
            boardHintBack = QImage();
            boardHintShown = false;
        }
    }
}

void TfmStatObjects::imgMouseMove(int x, int y)
{
    // Integer division finds the cell: x = 130, y = 90 is column 3, row 2, so index 23.
    const int index = x / kCell + (y / kCell) * 10;
    refresh_data(index);
    if (boardHintShown) {
        QPainter p(&grid_);
        // The pixels under the old box go back before a new one is drawn; otherwise the new patch
        // would be copied with parts of the old box in it.
        p.drawImage(boardHintBackX, boardHintBackY, boardHintBack);
        p.end();
        boardHintBack = QImage();
        boardHintShown = false;
    }
    boardHintLines.clear();
    // Over an empty cell there is no hint, and the cleared lines keep the timer from drawing one.
    if (!objects_ || index >= objects_->size())
        return;
    boardHintLines << QString::number(objects_->allObjects[std::size_t(index)].obj.id_obj);
    boardHintX = x;
    boardHintY = y;
    boardHintTick = 0;
    RevealHint(x, y, boardHintLines);
}

void TfmStatObjects::imgMouseUp(int x, int y)
{
    // Cleared before the checks, so a click that is blocked or lands on an empty cell leaves
    // nothing selected.
    selectedCell = -1;
    if (statusBoardBusy || (actions_ && actions_->clickBlocked()))
        return;
    // Releases arriving while the actions are still at work are dropped. The exceptions below are
    // caught so that the flag is always reset; left set, it would block every later click.
    statusBoardBusy = true;
    const int index = x / kCell + (y / kCell) * 10;
    if (objects_ && index < objects_->size()) {
        selectedCell = index;
        try {
            if (actions_) {
                actions_->selection_object(index);
                if (app_ && app_->settings.useAlarms)
                    actions_->kvit_obj();
            }
        } catch (...) {
        }
    }
    try {
        refresh_stats();
    } catch (...) {
    }
    statusBoardBusy = false;
}

void TfmStatObjects::AdvShapeButton1Click()
{
    if (selectedCell < 0 || !objects_ || !objects_->valid(selectedCell))
        return;
    all_obj& o = objects_->allObjects[std::size_t(selectedCell)];
    // Any value but 0 counts as set and goes back to 0. The change is made in the shared object
    // list and then saved through the actions.
    o.event_state = o.event_state ? 0 : 1;
    refresh_data(selectedCell);
    if (actions_)
        actions_->save_all_objects();
}

namespace {

// A line of the data picture: its top at y.
void boardText(QPainter& p, int x, int y, const QString& s, int size = 9, QColor c = argb(0xFF00FF00))
{
    p.setFont(tahoma(size));
    p.setPen(c);
    // drawText() expects the baseline, so the ascent is added to turn the top into it. The font
    // and pen stay changed for the caller.
    p.drawText(x, y + QFontMetrics(p.font()).ascent(), s);
}

// The plate after the header line, on white with its corners marked.
void drawPlate(QPainter& p, const QString& header, const QString& plate)
{
    // Must be the font the header was drawn with, as the plate's place follows from the header's
    // width. With widths of 200 and 50 the white field runs from 232 to 289, and these are also
    // the columns a and b of the corner marks.
    p.setFont(tahoma(9));
    const QFontMetricsF fm(p.font());
    const int w1 = int(std::ceil(fm.horizontalAdvance(header)));
    const int w2 = int(std::ceil(fm.horizontalAdvance(plate)));
    p.fillRect(QRect(w1 + 32, 3, w2 + 8, 14), Qt::white);
    p.setPen(Qt::black);
    const int a = w1 + 32;
    const int b = w1 + w2 + 39;
    p.drawLine(a, 3, a, 4);
    p.drawLine(a, 15, a, 16);
    p.drawLine(a, 3, a + 1, 3);
    p.drawLine(a, 16, a + 1, 16);
    p.drawLine(b, 3, b, 4);
    p.drawLine(b, 15, b, 16);
    p.drawLine(b - 1, 3, b, 3);
    p.drawLine(b - 1, 16, b, 16);
    boardText(p, w1 + 33, 4, plate, 9, Qt::black);
}

// The fuel line and its picture (a low level: the warning one).
std::pair<int, QString> fuelLine(const all_obj& o)
{
    // Stays at 13 with the default text when the first level is negative; the second level is then
    // not looked at.
    int fuelPicture = 13;
    QString fuel = restr(1388);
    const int c1 = o.obj.capacity1;
    const int c2 = o.obj.capacity2;
    if (o.fuel_now1 >= 0) {
        fuelPicture = 21;
        if (o.fuel_now2 >= 0) {
            fuel = QStringLiteral("(1):%1/%2  (2):%3/%4").arg(o.fuel_now1).arg(c1).arg(o.fuel_now2).arg(c2);
            // Low means under 15 percent of the joint capacity: for tanks of 100 and 60 the limit
            // is 24, so 23 in all gives the warning. With one tank its own capacity counts.
            if (o.fuel_now1 + o.fuel_now2 < (c1 + c2) / 100.0 * 15) {
                fuel += restr(1387);
                fuelPicture = 22;
            }
        } else {
            fuel = QString::number(o.fuel_now1) + restr(1385) + QString::number(c1);
            if (o.fuel_now1 < c1 / 100.0 * 15) {
                fuel += restr(1386);
                fuelPicture = 22;
            }
        }
    }
    return {fuelPicture, fuel};
}

}  // namespace

void TfmStatObjects::refresh_data(int index)
{
    // Remembered even when out of range, so that a language switch redraws the same view.
    dataIndex_ = index;
    data_.fill(argb(0xFF000000));
    QPainter p(&data_);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (!objects_ || index < 0 || index >= objects_->size()) {
        boardText(p, 50, 35, restr(1395), 18);
        p.end();
        imData->update();
        return;
    }
    const all_obj& o = objects_->allObjects[std::size_t(index)];
    const bool perObject = app_ && perObjectTables(app_->settings.source());
    const QString header = QString::number(o.obj.id_obj) + QStringLiteral(" \"") + o.obj.name
                           + QStringLiteral("\" (ID/IMEI: ") + identifier(o.obj, perObject) + QStringLiteral(") ");
    boardText(p, 24, 5, header);
    paintCar(p, 6 * o.obj.icon, -10, -14);
    if (!o.obj.gos_number.isEmpty())
        drawPlate(p, header, o.obj.gos_number);
    if (neverSentData(o))
        boardText(p, 50, 30, restr(1377), 18);
    else
        drawLastState(p, o);
    // Drawn last and half transparent, so it lies across the details of an inactive object and
    // leaves them readable.
    if (!o.obj.active)
        boardText(p, 20, 20, restr(1542), 42, argb(0x7FFF9200));
    p.end();
    imData->update();
}

void TfmStatObjects::drawLastState(QPainter& p, const all_obj& o)
{
    const auto text = [&p](int x, int y, const QString& s) { boardText(p, x, y, s); };
    // The board's own clock is preferred to Now() when it is set, so both judge age by the same
    // time.
    const double now = board_ && board_->clock ? board_->clock() : Now();
    const double tz = app_ ? app_->session.tzOffset : 0;
    const bool seasonal = app_ && app_->settings.seasonalTime;
    const double last = storedToLocal(o.last.date + o.last.time, tz, seasonal, now);
    // No data means the last record is older than the object's limit: with 300 seconds, a record
    // of 12:00 is stale at 12:06. A negative limit counts as 0, since the cast to unsigned would
    // make it huge.
    const bool noData = now - SecondToTime(quint32(std::max(0, o.obj.nosat_seconds))) > last;
    // 1.852 turns knots into km/h: a stored 50 is shown as 93.
    const double k = app_ && app_->settings.speedInKmh ? 1.852 : 1.0;
    p.drawImage(6, 18, boardPicture(9));
    text(24, 21, day_display_text(last));
    p.drawImage(6, 34, boardPicture(29));
    if (o.last.contrFlag) {
        p.drawImage(24, 34, boardPicture(8));
        text(44, 37, o.last.contr);
    } else {
        const coordText ct = CrdToStr(o.last.lon, o.last.lat, app_ ? app_->settings.coordFormat : 1);
        text(24, 37, ct.lat + QLatin1Char(' ') + ct.lon);
    }
    p.drawImage(6, 50, boardPicture(noData ? 6 : 7));
    text(24, 53, noData ? restr(1389) + SecToLen(now - last) + QStringLiteral("!") : restr(1390));
    int status = 5;
    QString statusText = o.alarm_text;
    // An alarm text takes precedence over event_state. Its first character picks the picture: one
    // sorting after '9', such as a letter, gives 10, a digit gives 4.
    if (!statusText.isEmpty())
        status = statusText.front() > QLatin1Char('9') ? 10 : 4;
    else if (o.event_state)
        status = 27;
    p.drawImage(6, 66, boardPicture(status));
    if (statusText.isEmpty())
        statusText = restr(1392) + (o.event_state ? restr(1394) : restr(1393));
    text(24, 69, statusText);
    p.drawImage(6, 82, boardPicture(30));
    text(24, 85, restr(1539) + QString::number(o.last.sim));
    p.drawImage(192, 18, boardPicture(16));
    text(210, 21, restr(1383) + QString::number(o.last.satellite));
    const auto [fuelPicture, fuel] = fuelLine(o);
    p.drawImage(192, 34, boardPicture(fuelPicture));
    text(210, 37, fuel);
    p.drawImage(192, 82, boardPicture(18));
    text(210, 85, restr(1378) + QString::number(o.last.height) + restr(1379));
    p.drawImage(292, 18, boardPicture(17));
    const bool kmh = app_ && app_->settings.speedInKmh;
    text(310, 21, restr(1382) + QString::number(qint64(std::nearbyint(o.last.speed * k))) + QLatin1Char(' ')
                      + (kmh ? restr(1381) : restr(1380)));
    p.drawImage(292, 50, boardPicture(o.last.online == 1 ? 23 : 24));
    p.drawImage(292, 82, boardPicture(15));
    text(310, 85, restr(1540) + QString::number(std::max(0, o.last.angle)));
    p.drawImage(332, 50, boardPicture(o.last.starter == 0 ? 19 : 20));
    text(352, 53, o.last.starter == 0 ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

}  // namespace corvane
