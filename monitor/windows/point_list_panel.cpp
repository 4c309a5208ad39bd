/*
 * Shows the monitor's track points as a checkable list with a row of buttons above it. The model
 * belongs to the TrackMonitor, so the buttons change its rows through monitor_.points, and the
 * view follows the model. A private delegate paints each row and turns a click on its box into a
 * check-state change in the model. After a change of checks or rows the panel calls
 * get_chPointsChecked() and then, where needed, has the host refresh the screen. The host may be
 * null, so it is tested before each use.
 */
#include "monitor/windows/point_list_panel.h"

#include "shell/windows/tool_buttons.h"

#include "map/map_pictures.h"
#include "monitor/track_monitor.h"
#include "shell/language.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

// chPointsDrawItem: the row filled in its kind's colours (the current row
// keeps the list's selection colours), its icon at the left, the text 18
// pixels in when there is an icon.
class PointRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Under single selection the selected row is the one drawn in the palette's highlight
        // colours, in place of the model's.
        const bool current = option.state & QStyle::State_Selected;
        const QRect r = option.rect;
        QColor background = index.data(Qt::BackgroundRole).value<QColor>();
        QColor text = index.data(Qt::ForegroundRole).value<QColor>();
        if (current) {
            background = option.palette.highlight().color();
            text = option.palette.highlightedText().color();
        }
        painter->save();
        painter->fillRect(r, background);
        // The check box.
        QStyleOptionButton box;
        // A 13 pixel box, one pixel in from the left and centred in height: in a 16 pixel row it
        // starts (16 - 13) / 2 = 1 pixel down.
        box.rect = QRect(r.left() + 1, r.top() + (r.height() - 13) / 2, 13, 13);
        box.state = QStyle::State_Enabled
            | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        // The parent is the list view given at construction, so the box takes that view's style;
        // the application's style serves when the parent is no widget.
        QWidget* w = qobject_cast<QWidget*>(parent());
        (w ? w->style() : QApplication::style())->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, w);
        // Past the box, which ends at pixel 13. An icon is drawn at 16 and moves the text to 34;
        // without one the text starts at 16.
        int x = r.left() + 16;
        const int icon = index.data(PointListModel::IconRole).toInt();
        // A negative number means no icon. The model must return one explicitly, since an empty
        // value converts to 0 and would draw picture 0.
        if (icon >= 0) {
            painter->drawImage(QPoint(x, r.top()), mapPicture(PictureList::ImageList1, icon));
            x += 18;
        }
        painter->setPen(text);
        painter->setFont(option.font);
        painter->drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignTop,
                          index.data(Qt::DisplayRole).toString());
        // The view uses the same painter for the other rows, so the pen and font set here must not
        // carry over.
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A fixed height, whatever the font or text, which suits the uniform item sizes set on the
        // view.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 16);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* me = static_cast<QMouseEvent*>(event);
            // The hit area is the leftmost 15 pixels over the full row height, a little wider than
            // the drawn box. It has to be kept in step with the box position in paint().
            if (me->position().x() < option.rect.left() + 15) {
                const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
                // Reports the release as handled, so the base class does not get it and cannot
                // toggle the same box again.
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
};

}  // namespace

PointListPanel::PointListPanel(TrackMonitor& monitor, QWidget* parent) : PinnablePanel(parent), monitor_(monitor)
{
    setObjectName(QStringLiteral("PointListPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* bar = new QHBoxLayout;
    btLook = iconToolButton(this, "btLook", QStringLiteral("Перейти к выбранной точке"), QStyle::SP_ArrowRight);
    TeButton21 = iconToolButton(this, "TeButton21", QStringLiteral("Выделить/подписать все точки"), QStyle::SP_DialogYesButton);
    TeButton23 = iconToolButton(this, "TeButton23", QStringLiteral("Отменить выделение/подписи всех точек"),
                        QStyle::SP_DialogNoButton);
    TeButton24 = iconToolButton(this, "TeButton24", QStringLiteral("Инвертировать выделение всех точек"),
                        QStyle::SP_BrowserReload);
    TeButton25 = iconToolButton(this, "TeButton25", QStringLiteral("Удалить выбранные точки"), QStyle::SP_TrashIcon);
    for (QToolButton* b : {btLook, TeButton21, TeButton23, TeButton24, TeButton25})
        bar->addWidget(b);
    btPrintGPS = new QToolButton(this);
    btPrintGPS->setObjectName(QStringLiteral("btPrintGPS"));
    btPrintGPS->setText(QStringLiteral("Печать"));
    AdvGlowButton30 = new QToolButton(this);
    AdvGlowButton30->setObjectName(QStringLiteral("AdvGlowButton30"));
    AdvGlowButton30->setText(QStringLiteral("В Excel"));
    bar->addWidget(btPrintGPS);
    bar->addWidget(AdvGlowButton30);
    bar->addStretch();
    lbCntMasGps = new QLabel(restr(445), this);
    lbCntMasGps->setObjectName(QStringLiteral("lbCntMasGps"));
    bar->addWidget(lbCntMasGps);
    paGPSCaptionBtn = iconToolButton(this, "paGPSCaptionBtn", QString(), QStyle::SP_TitleBarNormalButton);
    // Hands the button to the PinnablePanel base; no click slot is connected to it here.
    setPinButton(paGPSCaptionBtn);
    bar->addWidget(paGPSCaptionBtn);
    layout->addLayout(bar);

    chPoints = new QListView(this);
    chPoints->setObjectName(QStringLiteral("chPoints"));
    // Lets the view measure one row and use that size for the rest.
    chPoints->setUniformItemSizes(true);
    chPoints->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(12);
    chPoints->setFont(font);
    chPoints->setModel(&monitor_.points);
    // The view does not take ownership of a delegate. Passing chPoints as parent gets it deleted
    // with the view and also supplies the widget whose style paint() uses.
    chPoints->setItemDelegate(new PointRowDelegate(chPoints));
    layout->addWidget(chPoints);

    connect(btLook, &QToolButton::clicked, this, &PointListPanel::btLookClick);
    connect(TeButton21, &QToolButton::clicked, this, &PointListPanel::TeButton21Click);
    connect(TeButton23, &QToolButton::clicked, this, &PointListPanel::TeButton23Click);
    connect(TeButton24, &QToolButton::clicked, this, &PointListPanel::TeButton24Click);
    connect(TeButton25, &QToolButton::clicked, this, &PointListPanel::TeButton25Click);
    connect(btPrintGPS, &QToolButton::clicked, this, &PointListPanel::printClicked);
    connect(AdvGlowButton30, &QToolButton::clicked, this, &PointListPanel::excelClicked);
    // The delegate's setData reaches the panel by way of the model's signal, not directly.
    connect(&monitor_.points, &PointListModel::checkToggled, this, &PointListPanel::chPointsClickCheck);
    connect(&monitor_, &TrackMonitor::currentRowSuggested, this,
            [this](int row) { chPoints->setCurrentIndex(monitor_.points.index(row)); });
}

int PointListPanel::currentRow() const
{
    // No current row gives -1, and btLookClick() passes that on to the monitor unchanged.
    const QModelIndex i = chPoints->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void PointListPanel::redraw()
{
    // Runs before the refresh, as in chPointsClickCheck(), and also when there is no host.
    monitor_.points.get_chPointsChecked();
    if (monitor_.parts.host)
        monitor_.parts.host->refresh_screen();
}

void PointListPanel::btLookClick()
{
    monitor_.btLookClick(currentRow());
}

void PointListPanel::TeButton21Click()
{
    monitor_.points.checkAll();
    redraw();
}

void PointListPanel::TeButton23Click()
{
    monitor_.points.uncheckAll();
    redraw();
}

void PointListPanel::TeButton24Click()
{
    monitor_.points.invertAll();
    redraw();
}

void PointListPanel::TeButton25Click()
{
    monitor_.points.removeChecked();
    // The count is read after the removal, so the text gives the number of rows left.
    if (monitor_.parts.host)
        monitor_.parts.host->setCountText(restr(453) + QString::number(monitor_.points.rowCount()));
    redraw();
}

void PointListPanel::chPointsClickCheck(int row)
{
    monitor_.points.get_chPointsChecked();
    // Refreshes the screen only if the toggled point's message is kCodeStop or higher; for other
    // points just the checks are gathered. The list row is used directly as an index into
    // trackPoints, so both must keep the same order. The bounds test comes first and guards that
    // access.
    if (row >= 0 && row < monitor_.selection.trackPoints.size()
        && monitor_.selection.trackPoints[row].message >= kCodeStop && monitor_.parts.host)
        monitor_.parts.host->refresh_screen();
}

}  // namespace corvane
