#pragma once
// The contents of the side panel `paGPS` ("SAT-данные"): the point list
// `chPoints` over the PointListModel, drawn row by row in the colours of
// each message kind with its icon, and the buttons that check, uncheck,
// invert and remove entries and centre the map on the current one. The
// frame places the panel in its dock; the logic lives in the model and in
// TrackMonitor.
#include "shell/windows/pinnable_panel.h"

class QLabel;
class QListView;
class QToolButton;

namespace corvane {

class TrackMonitor;

// The frame follows the pinned state (pinnedChanged: close button, width),
// drops the map picture, redraws it and puts the processing box back at its
// start.
class PointListPanel : public PinnablePanel {
    Q_OBJECT
public:
    explicit PointListPanel(TrackMonitor& monitor, QWidget* parent = nullptr);

    QListView* chPoints = nullptr;
    QToolButton* btLook = nullptr;      // "Перейти к выбранной точке"
    QToolButton* TeButton21 = nullptr;  // "Выделить/подписать все точки"
    QToolButton* TeButton23 = nullptr;  // "Отменить выделение/подписи всех точек"
    QToolButton* TeButton24 = nullptr;  // "Инвертировать выделение всех точек"
    QToolButton* TeButton25 = nullptr;  // "Удалить выбранные точки"
    QLabel* lbCntMasGps = nullptr;      // "Сообщения:" and the number of entries
    // The list as a document (trip analysis prints and exports it; the
    // panel only says the button was pressed).
    QToolButton* btPrintGPS = nullptr;      // "Печать"
    QToolButton* AdvGlowButton30 = nullptr; // "В Excel"
    // The caption's pin button: a pinned panel shows no close button and
    // keeps its width.
    QToolButton* paGPSCaptionBtn = nullptr;

    void btLookClick();
    void TeButton21Click();
    void TeButton23Click();
    void TeButton24Click();
    void TeButton25Click();
    // chPointsClickCheck: a row's check changed.
    void chPointsClickCheck(int row);
    // paGPSCaptionBtnClick: toggles the pinned state (PinnablePanel).
    void paGPSCaptionBtnClick() { togglePinned(); }

    int currentRow() const;

signals:
    void printClicked();  // btPrintGPSClick
    void excelClicked();  // AdvGlowButton30Click

private:
    void redraw();

    TrackMonitor& monitor_;
};

}  // namespace corvane
