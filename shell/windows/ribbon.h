#pragma once
// The ribbon `MainPager`: a tab widget of tool pages, each a row of titled
// groups. Collapsed, only the row of page tabs (and the corner widgets)
// remains. A page wider than the window shows the buttons of its groups
// small, group by group from the right end, until it fits.
#include <QHash>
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

    // Fits page `index` into the ribbon's width: while its groups are wider,
    // the groups of buttons from the right end on show them small (up to
    // three rows, the caption on one line beside a small icon), and where
    // that is not enough they fold into a drop-down; when there is room
    // again they grow back.
    void fitPage(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStackedWidget* stack() const;
    // Fits the current page once the events being handled are done.
    void refitSoon();
    // The captions of the shown buttons (and names of the other shown
    // controls) of `page`: when they change (a control shown or hidden,
    // another language), the page is fitted again.
    static QString shownButtons(const QWidget& page);

    bool collapsed_ = false;
    bool refitQueued_ = false;
    // The shown buttons of each page when it was last fitted.
    QHash<const QWidget*, QString> fittedButtons_;
};

}  // namespace corvane
