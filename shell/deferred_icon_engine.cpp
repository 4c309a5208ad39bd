#include "shell/deferred_icon_engine.h"

#include <QPainter>

namespace corvane {

DeferredIconEngine::DeferredIconEngine(Make make) : shared_(std::make_shared<Shared>())
{
    shared_->make = std::move(make);
}

DeferredIconEngine::DeferredIconEngine(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

QIcon& DeferredIconEngine::icon()
{
    if (!shared_->made) {
        shared_->made = true;
        if (shared_->make)
            shared_->icon = shared_->make();
        shared_->make = nullptr;
    }
    return shared_->icon;
}

void DeferredIconEngine::ownIcon()
{
    icon();
    if (shared_.use_count() > 1)
        shared_ = std::make_shared<Shared>(*shared_);
}

void DeferredIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

// The sizes asked of an engine are device pixels (the icon has multiplied
// them by the screen's ratio already): the made icon is asked at ratio 1,
// where it hands them to its own engine unchanged.
QSize DeferredIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return icon().pixmap(size, 1.0, mode, state).size();
}

QPixmap DeferredIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return icon().pixmap(size, 1.0, mode, state);
}

QList<QSize> DeferredIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return icon().availableSizes(mode, state);
}

void DeferredIconEngine::addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state)
{
    ownIcon();
    shared_->icon.addPixmap(pixmap, mode, state);
}

void DeferredIconEngine::addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    ownIcon();
    shared_->icon.addFile(fileName, size, mode, state);
}

bool DeferredIconEngine::isNull()
{
    // Not made yet: an icon is there to be made (asking would make it).
    return shared_->made && shared_->icon.isNull();
}

QString DeferredIconEngine::key() const
{
    return QStringLiteral("DeferredIconEngine");
}

QIconEngine* DeferredIconEngine::clone() const
{
    // A clone is made when a copy of the icon is about to change: the
    // change itself gives the clone an icon of its own.
    return new DeferredIconEngine(shared_);
}

}  // namespace corvane
