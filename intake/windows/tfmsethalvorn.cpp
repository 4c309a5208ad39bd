/*
 * Shows the link settings as editable fields, offers buttons for manual tests and keeps a log with
 * time stamps. The buttons for the link and for applying only forward their clicks as signals; the
 * receiver calls apply to copy the fields into a Settings object. Log lines go through addLogLine
 * into the LineList model, which the list view displays, and a timer gathers the scrolling for
 * many lines into one step.
 */
#include "intake/windows/tfmsethalvorn.h"

#include "shell/line_list.h"
#include "shell/settings.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {
namespace {

// Makes a button that Enter does not press. Every button of this dialog comes from here, so Enter
// in a field neither applies the settings nor starts a link test.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TfmSetHalvorn::TfmSetHalvorn(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSetHalvorn"));
    setWindowTitle(QStringLiteral("Настройки Halvorn"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    edHost_Halvorn = new QLineEdit(this);
    edHost_Halvorn->setObjectName(QStringLiteral("edHost_Halvorn"));
    edPort_Halvorn = new QLineEdit(this);
    edPort_Halvorn->setObjectName(QStringLiteral("edPort_Halvorn"));
    edPath_Halvorn = new QLineEdit(this);
    edPath_Halvorn->setObjectName(QStringLiteral("edPath_Halvorn"));
    spTimeHalvorn = new QSpinBox(this);
    spTimeHalvorn->setObjectName(QStringLiteral("spTimeHalvorn"));
    // The spin box clamps what it is given, so setValue(0) becomes 1 and apply cannot deliver a
    // hold time outside 1 to 3600.
    spTimeHalvorn->setRange(1, 3600);
    spTimeHalvorn->setValue(600);
    grid->addWidget(label("Label1", QStringLiteral("Host:")), 0, 0);
    grid->addWidget(edHost_Halvorn, 0, 1);
    grid->addWidget(label("Label2", QStringLiteral("Port:")), 1, 0);
    grid->addWidget(edPort_Halvorn, 1, 1);
    grid->addWidget(label("Label3", QStringLiteral("Путь для запуска Halvorn:")), 2, 0);
    grid->addWidget(edPath_Halvorn, 2, 1);
    grid->addWidget(label("Label4", QStringLiteral("Время активности объекта после квитирования:")), 3, 0);
    auto* time = new QHBoxLayout;
    time->addWidget(spTimeHalvorn);
    time->addWidget(label("Label5", QStringLiteral("секунд.")));
    time->addStretch(1);
    grid->addLayout(time, 3, 1);
    layout->addLayout(grid);

    auto* tests = new QHBoxLayout;
    Button15 = button(this, "Button15", QStringLiteral("StartHalvorn"));
    Button2 = button(this, "Button2", QStringLiteral("Connect"));
    Button3 = button(this, "Button3", QStringLiteral("Disconnect"));
    Button4 = button(this, "Button4", QStringLiteral("Ping"));
    for (QPushButton* b : {Button15, Button2, Button3, Button4})
        tests->addWidget(b);
    layout->addLayout(tests);

    log_ = new LineList(kLogLines, LineList::WhenFull::DropOldest, kLogLineChars, this);
    memo = new QListView(this);
    memo->setObjectName(QStringLiteral("memo"));
    // The view may measure one row and use its height for the rest, which is valid only while each
    // row has the same height.
    memo->setUniformItemSizes(true);
    memo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    memo->setModel(log_);
    memo->setMinimumHeight(160);
    scroll_ = new QTimer(this);
    // A single shot with interval 0 fires once, as soon as the pending events are handled. Fifty
    // lines added in one slot therefore cause one scrollToBottom, not fifty.
    scroll_->setSingleShot(true);
    scroll_->setInterval(0);
    connect(scroll_, &QTimer::timeout, memo, &QListView::scrollToBottom);
    layout->addWidget(memo, 1);

    auto* bottom = new QHBoxLayout;
    btClear = button(this, "btClear", QStringLiteral("Очистить"));
    btAppHalvorn = button(this, "btAppHalvorn", QStringLiteral("Применить"));
    bottom->addWidget(btClear);
    bottom->addStretch(1);
    bottom->addWidget(btAppHalvorn);
    layout->addLayout(bottom);
    resize(560, 420);

    connect(Button15, &QPushButton::clicked, this, &TfmSetHalvorn::startClicked);
    connect(Button2, &QPushButton::clicked, this, &TfmSetHalvorn::connectClicked);
    connect(Button3, &QPushButton::clicked, this, &TfmSetHalvorn::disconnectClicked);
    connect(Button4, &QPushButton::clicked, this, &TfmSetHalvorn::pingClicked);
    // This empties the model, not just the view, so whoever reads linkLog loses the lines too.
    connect(btClear, &QPushButton::clicked, log_, &LineList::clear);
    connect(btAppHalvorn, &QPushButton::clicked, this, &TfmSetHalvorn::applyClicked);
}

void TfmSetHalvorn::addLogLine(const QString& line)
{
    // The stamp takes 19 characters and the gap 2, so of the 400 in kLogLineChars 379 are left for
    // the line itself.
    log_->append(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QStringLiteral("  ")
                 + line);
    // A scroll that is already pending will cover this line as well. A hidden window starts none,
    // because showEvent catches up.
    if (isVisible() && !scroll_->isActive())
        scroll_->start();
}

void TfmSetHalvorn::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Lines added while the window was hidden caused no scroll, so one is queued here; it runs
    // from the event loop, after this handler has returned.
    scroll_->start();
}

// Host, port and command are copied exactly as typed, without trimming. Only the given object
// changes; saving it is left to the caller.
void TfmSetHalvorn::apply(Settings& settings) const
{
    settings.halvornHost = edHost_Halvorn->text();
    settings.halvornPort = edPort_Halvorn->text();
    settings.halvornCommand = edPath_Halvorn->text();
    settings.halvornActiveSeconds = spTimeHalvorn->value();
}

}  // namespace corvane
