#pragma once
// The connect window of the security-program link (title "Halvorn"):
// during the connection sequence it shows the turning globe and Cancel;
// for a coordinate request it also shows the object and partition edits
// and the button that sends the current map point. It stays on top.
#include <QDialog>
#include <QImage>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

class TfmConnect_halvorn : public QDialog {
    Q_OBJECT
public:
    explicit TfmConnect_halvorn(QWidget* parent = nullptr);

    // The connection sequence: the globe and Cancel only.
    void showConnecting();
    // A coordinate request: the edits filled, the coordinate controls shown.
    void showRequest(int object, int partition);
    // Timer7's picture of the globe.
    void setGlobe(const QImage& frame);

    QString objectText() const;
    QString partitionText() const;

    QLabel* Image1 = nullptr;
    QLabel* lb1 = nullptr;
    QLabel* lb2 = nullptr;
    QLabel* lb3 = nullptr;
    QLineEdit* edObj = nullptr;
    QLineEdit* edPar = nullptr;
    QPushButton* btCoords = nullptr;
    QPushButton* btCancel = nullptr;

signals:
    // btCoords: the typed object and partition.
    void coordsClicked(int object, int partition);
    // btCancel.
    void cancelClicked();

private:
    void showCoordControls(bool shown);
    void present();
};

}  // namespace corvane
