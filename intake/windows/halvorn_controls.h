#pragma once
// The main window's controls of the security-program link: the button
// btHalvorn, the options button btHalvornOptions with its menu pmHalvorn
// (itViewAllHalvorn, itMemAllHalvorn, itKvitAllHalvorn, itSetHalvorn) and
// the lamp panel paNET with its picture imgNet. They are built without a
// parent for the main window's source row, which takes them in; this
// object deletes them when it goes.
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QToolButton>

class QAction;

namespace corvane {

class HalvornControls : public QObject {
    Q_OBJECT
public:
    // `showAll` and `labels` tick the menu's two switches.
    HalvornControls(bool showAll, bool labels, QObject* parent = nullptr);
    ~HalvornControls() override;
    HalvornControls(const HalvornControls&) = delete;
    HalvornControls& operator=(const HalvornControls&) = delete;

    QToolButton* btHalvorn() const { return btHalvorn_; }
    QToolButton* btHalvornOptions() const { return btHalvornOptions_; }
    QFrame* paNET() const { return paNET_; }
    QLabel* imgNet() const { return imgNet_; }
    // The three widgets of the source row, in their order.
    QList<QWidget*> rowWidgets() const;
    void setShown(bool shown);

    // Lamp image 0..4 into imgNet.
    void put_net(int image);
    // The picture of lamp image 0..4.
    static QImage netPicture(int image);

    QAction* itViewAllHalvorn = nullptr;
    QAction* itMemAllHalvorn = nullptr;
    QAction* itKvitAllHalvorn = nullptr;
    QAction* itSetHalvorn = nullptr;

signals:
    // btHalvorn pressed (down) or released by a click.
    void linkClicked(bool down);

private:
    QPointer<QToolButton> btHalvorn_;
    QPointer<QToolButton> btHalvornOptions_;
    QPointer<QFrame> paNET_;
    QPointer<QLabel> imgNet_;
    QPointer<QMenu> pmHalvorn_;
};

}  // namespace corvane
