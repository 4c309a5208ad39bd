#pragma once
// The status bar `status` of the main window, seven panels by index:
//   0 progress bar (percent), width 200, or 0 while hidden;
//   1 break button "Прервать", width 82, or 0 while hidden;
//   2 text, 200: coordinates under the mouse;
//   3 text, 250: time zone;
//   4 text, 300: status texts of other parts;
//   5 image, 30: status image;
//   6 text, the rest: status text.
// A panel of width 0 is hidden.
#include <QStatusBar>

#include <array>

class QLabel;
class QProgressBar;
class QToolButton;

namespace corvane {

class StatusPanels : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kCount = 7;
    static constexpr int kProgressWidth = 200;
    static constexpr int kBreakWidth = 82;

    explicit StatusPanels(QWidget* parent = nullptr);

    QProgressBar* progress() const { return progress_; }
    QToolButton* breakButton() const { return break_; }
    QLabel* imagePanel() const { return image_; }

    int panelWidth(int index) const;
    void setPanelWidth(int index, int width);
    // Text of panels 2, 3, 4 and 6; other indexes are ignored.
    QString panelText(int index) const;
    void setPanelText(int index, const QString& text);

signals:
    // A click on panel `index` (only the break button reports clicks).
    void panelClicked(int index);

private:
    QLabel* textLabel(int index) const;

    QProgressBar* progress_;
    QToolButton* break_;
    QLabel* image_;
    std::array<QLabel*, kCount> texts_{};
    std::array<QWidget*, kCount> panels_{};
    std::array<int, kCount> widths_{};
};

}  // namespace corvane
