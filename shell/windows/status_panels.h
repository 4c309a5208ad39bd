#pragma once
// The status bar `status` of the main window, seven panels (StatusPanel):
//   Progress     progress bar (percent), width 200, or 0 while hidden;
//   Break        break button "Прервать", width 82, or 0 while hidden;
//   Coordinates  text, 200: coordinates under the mouse;
//   TimeZone     text, 250: time zone;
//   Activity     text, 300: progress texts of background calculations;
//   Image        image, 30: status image;
//   Countdown    text, the rest: the tracking countdown and source state.
// A panel of width 0 is hidden. Beside the activity panel stands the notice
// of writes waiting on held tables (statusWriteWait), shown only while there
// is one, as wide as its text.
#include "shell/frame.h"

#include <QStatusBar>

#include <array>

class QLabel;
class QProgressBar;
class QToolButton;

namespace corvane {

class StatusPanels : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kCount = kStatusPanelCount;
    static constexpr int kProgressWidth = 200;
    static constexpr int kBreakWidth = 82;

    explicit StatusPanels(QWidget* parent = nullptr);

    QProgressBar* progress() const { return progress_; }
    QToolButton* breakButton() const { return break_; }
    QLabel* imagePanel() const { return image_; }

    int panelWidth(StatusPanel panel) const;
    void setPanelWidth(StatusPanel panel, int width);
    // Text of the text panels; the others are ignored.
    QString panelText(StatusPanel panel) const;
    void setPanelText(StatusPanel panel, const QString& text);
    // The notice of waiting writes; empty hides it.
    void setWaitNotice(const QString& notice);
    QString waitNotice() const;

signals:
    // A click on a panel (only the break button reports clicks).
    void panelClicked(StatusPanel panel);

private:
    QLabel* textLabel(StatusPanel panel) const;

    QProgressBar* progress_;
    QToolButton* break_;
    QLabel* image_;
    QLabel* waitNotice_;
    std::array<QLabel*, kCount> texts_{};
    std::array<QWidget*, kCount> panels_{};
    std::array<int, kCount> widths_{};
};

}  // namespace corvane
