#pragma once
// The application's style with its standard icons kept once made. The
// standard style decodes every picture file of a standard icon each time one
// is asked for, and the windows ask for the same few dozen icons some
// hundred times while the program starts. An icon's pictures are decoded
// when it is first drawn (most are on pages not open at start-up).
// Everything else is the base style's.
#include <QHash>
#include <QIcon>
#include <QProxyStyle>

namespace corvane {

class CachedIconsStyle : public QProxyStyle {
public:
    // base: the style to wrap (taken over); null: the application's default.
    explicit CachedIconsStyle(QStyle* base = nullptr);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    mutable QHash<int, QIcon> icons_;
};

}  // namespace corvane
