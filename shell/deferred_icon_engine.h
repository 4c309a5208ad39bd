#pragma once
// An icon whose pictures are made when it is first drawn or measured, not
// when it is asked for. A window that is made but not shown costs nothing
// for its icons; a copy of the icon shares what its first use made.
#include <QIcon>
#include <QIconEngine>

#include <functional>
#include <memory>

namespace corvane {

class DeferredIconEngine : public QIconEngine {
public:
    using Make = std::function<QIcon()>;
    // make: called once, on the thread of the first use.
    explicit DeferredIconEngine(Make make);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override;
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    bool isNull() override;
    QString key() const override;
    QIconEngine* clone() const override;

    // Whether the pictures have been made.
    bool made() const { return shared_->made; }

private:
    struct Shared {
        Make make;
        QIcon icon;
        bool made = false;
    };
    explicit DeferredIconEngine(std::shared_ptr<Shared> shared);
    QIcon& icon();
    // Before a change: this engine gets an icon of its own.
    void ownIcon();

    std::shared_ptr<Shared> shared_;
};

}  // namespace corvane
