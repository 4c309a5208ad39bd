/*
 * Shows incoming messages in a table with a filter by object, and keeps the window where the user
 * left it. New entries go into the model through addtotable, which then rebuilds the filter list;
 * the model's own signals drive the column widths. Code that refills the list blocks its signals
 * and so must set the model's filter itself. Closing emits closed, and hiding records the place
 * that the next showIn uses.
 */
#include "intake/windows/tfm_mess_gps.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "intake/messages_model.h"
#include "shell/language.h"
#include "shell/windows/frame_position.h"

namespace corvane {
namespace {

// The room left between the window and the edges of the area it opens in.
constexpr int kMargin = 8;

}  // namespace

TfmMessGps::TfmMessGps(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fmMessGps"));
    setWindowTitle(QStringLiteral("Загрузчик сообщений"));
    m_model = new MessagesModel(this);

    m_tbl = new QTableView(this);
    m_tbl->setObjectName(QStringLiteral("tbl"));
    m_tbl->setModel(m_model);
    m_tbl->verticalHeader()->hide();
    m_tbl->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tbl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tbl->setWordWrap(false);

    m_clear = new QPushButton(QStringLiteral("Очистить окно"), this);
    m_clear->setObjectName(QStringLiteral("TeButton1"));
    m_label = new QLabel(QStringLiteral("Выборка по объектам:"), this);
    m_cbObjects = new QComboBox(this);
    m_cbObjects->setObjectName(QStringLiteral("cbObjects"));
    m_label->setBuddy(m_cbObjects);
    m_cbObjects->setMinimumContentsLength(12);
    m_close = new QPushButton(QStringLiteral("Закрыть окно"), this);
    m_close->setObjectName(QStringLiteral("TeButton2"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_clear);
    bottom->addSpacing(12);
    bottom->addWidget(m_label);
    bottom->addWidget(m_cbObjects);
    bottom->addStretch(1);
    bottom->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tbl, 1);
    layout->addLayout(bottom);
    resize(760, 420);

    connect(m_clear, &QPushButton::clicked, this, [this] { TeButton1Click(); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_cbObjects, &QComboBox::currentIndexChanged, this, [this] { cbObjectsChange(); });
    // Inserted rows are measured alone, so the cost of a new batch does not grow with the table; a
    // reset measures everything again.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { measureRows(first, last); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { auto_size(); });

    // The filter's first item ("all objects") follows the interface language.
    connect(&Language::instance(), &Language::languageChanged, this, [this] {
        if (m_cbObjects->count() > 0)
            m_cbObjects->setItemText(0, restr(1106));
    });

    // Gives the filter its first item and the columns their header widths before any message
    // arrives.
    TeButton1Click();
}

void TfmMessGps::addtotable(const mess_auto_array& entries)
{
    m_model->addtotable(entries);
    refillObjects();
}

void TfmMessGps::refillObjects()
{
    // The filter list names the objects that still have entries; the
    // chosen object stays chosen while it has some.
    const int chosen = m_model->filter();
    // Clearing and filling the list would otherwise run cbObjectsChange and drop the chosen filter
    // midway.
    QSignalBlocker block(m_cbObjects);
    m_cbObjects->clear();
    m_cbObjects->addItem(restr(1111));
    int keep = 0;
    for (int id : m_model->objectIds()) {
        m_cbObjects->addItem(QString::number(id));
        // The item was just added, so its index is the count less one: as the second object listed
        // it is item 2, since item 0 stands for all objects.
        if (id == chosen)
            keep = m_cbObjects->count() - 1;
    }
    m_cbObjects->setCurrentIndex(keep);
    // The chosen object has no entries left. With signals blocked the model would keep filtering
    // by it and show an empty table.
    if (keep == 0 && chosen != 0)
        m_model->setFilter(0);
}

void TfmMessGps::cbObjectsChange()
{
    bool ok = false;
    const int id = m_cbObjects->currentText().toInt(&ok);
    // The first item's text is no number, so it ends up as 0, which means no filter.
    m_model->setFilter(ok ? id : 0);
}

void TfmMessGps::TeButton1Click()
{
    m_model->clear();
    {
        QSignalBlocker block(m_cbObjects);
        m_cbObjects->clear();
        m_cbObjects->addItem(restr(1106));
        m_cbObjects->setCurrentIndex(0);
    }
    // The blocked list did not report its new choice, so the filter is reset by hand.
    m_model->setFilter(0);
    auto_size();
}

// Widens columns for the given rows but never narrows them: m_widest only grows here, and
// auto_size alone starts it afresh.
void TfmMessGps::measureRows(int first, int last)
{
    const QFontMetrics fm = m_tbl->fontMetrics();
    bool wider = false;
    // The second bound guards against a range that reaches past the rows the model has now.
    for (int r = first; r <= last && r < m_model->rowCount(); ++r)
        for (int c = 0; c < 4; ++c) {
            const int w = fm.horizontalAdvance(MessagesModel::cellText(m_model->entryAt(r), c));
            if (w > m_widest[size_t(c)]) {
                m_widest[size_t(c)] = w;
                wider = true;
            }
        }
    if (!wider)
        return;
    // A widest text of 100 pixels with a line width of 1 gives 150 + 1 + 3 = 154.
    for (int c = 0; c < 4; ++c)
        m_tbl->setColumnWidth(c, int(std::lround(m_widest[size_t(c)] * 1.5)) + m_tbl->lineWidth() + 3);
}

void TfmMessGps::auto_size()
{
    // The widest text of each column, header included, x 1.5.
    const QFontMetrics fm = m_tbl->fontMetrics();
    // Starting from the headers drops the widths of rows that are gone, so columns can shrink
    // again.
    for (int c = 0; c < 4; ++c)
        m_widest[size_t(c)] = fm.horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString());
    const int rows = m_model->rowCount();
    if (rows > 0)
        measureRows(0, rows - 1);
    // Needed even after measureRows, which sets no width when no cell is wider than its header or
    // when there are no rows.
    for (int c = 0; c < 4; ++c)
        m_tbl->setColumnWidth(c, int(std::lround(m_widest[size_t(c)] * 1.5)) + m_tbl->lineWidth() + 3);
}

void TfmMessGps::showIn(const QRect& freeArea)
{
    // Once the window has been hidden, its remembered place wins over freeArea and its size is
    // left alone.
    if (m_place) {
        placeFrame(*this, *m_place);
    } else if (freeArea.isValid()) {
        // The frame the window manager will add: the main window's, until
        // this window has one of its own.
        QSize decoration = frameGeometry().size() - geometry().size();
        if (decoration.isEmpty())
            if (const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
                decoration = main->frameGeometry().size() - main->geometry().size();
        // The window only shrinks to fit, and not below its minimum size hint. In an area of 800 x
        // 600 at 0,0 with a decoration of 2 x 30 the room is 782 x 554, so 760 x 420 stays.
        const QSize room = freeArea.size() - QSize(2 * kMargin, 2 * kMargin) - decoration;
        resize(std::min(width(), std::max(room.width(), minimumSizeHint().width())),
               std::min(height(), std::max(room.height(), minimumSizeHint().height())));
        const QSize frame = size() + decoration;
        // Bottom right corner, less the margin. QRect's right() is left + width - 1, hence the +
        // 1: in the same example the frame is 762 x 450 and its corner lands at 30, 142. A frame
        // too large for the area is held to the left and top edges.
        const QPoint corner(std::max(freeArea.left(), freeArea.right() + 1 - kMargin - frame.width()),
                            std::max(freeArea.top(), freeArea.bottom() + 1 - kMargin - frame.height()));
        placeFrame(*this, corner);
    }
    show();
    raise();
}

void TfmMessGps::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Sent for the close button and for close() from code alike, so a listener must cope with a
    // close it asked for itself.
    emit closed();
}

// For a window pos() is the corner of the frame, not of the contents, which is what showIn passes
// to placeFrame.
void TfmMessGps::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The next showing puts it back where it was.
    if (testAttribute(Qt::WA_WState_Created))
        m_place = pos();
}

}  // namespace corvane
