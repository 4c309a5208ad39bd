#pragma once
// The ribbon `MainPager`: a tab widget of tool pages, each a row of titled
// groups. Collapsed, only the row of page tabs (and the corner widgets)
// remains.
#include <QTabWidget>

class QGroupBox;
class QStackedWidget;

namespace corvane {

class Ribbon : public QTabWidget {
    Q_OBJECT
public:
    static constexpr int kExpandedHeight = 138;

    explicit Ribbon(QWidget* parent = nullptr);

    // A new page with a horizontal row of groups; the page scrolls sideways
    // when the window is narrower than its groups.
    QWidget* addPage(const QString& caption, const QString& objectName);
    // The row of groups of page `index` (null for no such page).
    QWidget* page(int index) const;
    // A new group at the end of `page`; its layout is a QHBoxLayout.
    QGroupBox* addGroup(QWidget* page, const QString& caption, const QString& objectName);

    bool isCollapsed() const { return collapsed_; }
    void setCollapsed(bool collapsed);

private:
    QStackedWidget* stack() const;
    bool collapsed_ = false;
};

}  // namespace corvane
