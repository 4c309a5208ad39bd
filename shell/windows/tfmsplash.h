#pragma once
// The splash window shown while the program creates its windows: a picture
// (`Image1`), the fixed label `Label3` "Создается:" with the step label
// `Label1` beside it, the version label `Label2` on the right and the
// progress bar `indPB`. Borderless, always on top, centred, 500 x 350.
#include <QWidget>

class QLabel;
class QProgressBar;

namespace corvane {

class TfmSplash : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 350;

    explicit TfmSplash(QWidget* parent = nullptr);

    // One creation step: the step text, the bar one further, repainted at once.
    void step(const QString& text);
    // After the windows: what the start-up is doing (a status-log line) in
    // place of the creation step, repainted at once.
    void say(const QString& text);
    void centreOnScreen();

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QProgressBar* indPB;
};

}  // namespace corvane
