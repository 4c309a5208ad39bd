#include "geo/windows/tfmimportkml.h"

#include "geo/windows/bookmark_editor.h"
#include "shell/language.h"
#include "shell/message_balloon.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>

namespace corvane {

namespace {

constexpr int kPointsText = 1084;    // "Записи:"
constexpr int kImportedText = 1090;  // "Записи:"
constexpr int kNoPointsText = 1091;  // "Записи: 0"
// Said when the window opens again, or "Импорт" is clicked, while the
// import asked before it was closed still runs.
constexpr char kStillRunningText[] = "Импорт ещё выполняется";

QIcon kindIcon(QStyle* style, KmlTree::Kind kind)
{
    switch (kind) {
    case KmlTree::Kind::Folder:
        return style->standardIcon(QStyle::SP_DirIcon);
    case KmlTree::Kind::Placemark:
        return style->standardIcon(QStyle::SP_FileIcon);
    case KmlTree::Kind::Description:
        return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case KmlTree::Kind::DescriptionText:
        return style->standardIcon(QStyle::SP_FileDialogInfoView);
    case KmlTree::Kind::Point:
        return style->standardIcon(QStyle::SP_ArrowRight);
    case KmlTree::Kind::CoordValue:
        return style->standardIcon(QStyle::SP_ArrowForward);
    }
    return {};
}

}  // namespace

TfmImportKml::TfmImportKml(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmImportKml"));
    setWindowTitle(QStringLiteral("Импорт закладок из KML-файла (Google Earth)"));
    resize(640, 520);
    auto* column = new QVBoxLayout(this);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    column->addWidget(TreeView1, 3);
    memo = new QTextBrowser(this);
    memo->setObjectName(QStringLiteral("memo"));
    column->addWidget(memo, 2);
    busy = new QWidget(this);
    busy->setObjectName(QStringLiteral("busy"));
    auto* busyRow = new QVBoxLayout(busy);
    auto* busyText = new QLabel(QStringLiteral("Обработка данных. Пожалуйста, подождите..."), busy);
    busyText->setObjectName(QStringLiteral("lbBusy"));
    pb = new QProgressBar(busy);
    pb->setObjectName(QStringLiteral("pb"));
    busyRow->addWidget(busyText);
    busyRow->addWidget(pb);
    busy->hide();
    column->addWidget(busy);
    auto* buttons = new QHBoxLayout;
    Label1 = new QLabel(restr(kNoPointsText), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    buttons->addWidget(Label1, 1);
    AdvGlowButton1 = new QPushButton(QStringLiteral("Файл"), this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    AdvGlowButton2 = new QPushButton(QStringLiteral("Импорт"), this);
    AdvGlowButton2->setObjectName(QStringLiteral("AdvGlowButton2"));
    TeButton1 = new QPushButton(QStringLiteral("Закрыть"), this);
    TeButton1->setObjectName(QStringLiteral("TeButton1"));
    for (QPushButton* b : {AdvGlowButton1, AdvGlowButton2, TeButton1})
        buttons->addWidget(b);
    column->addLayout(buttons);
    connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(); });
    connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { AdvGlowButton2Click(); });
    connect(TeButton1, &QPushButton::clicked, this, &QDialog::reject);
    connect(&store_, &KmlImportStore::progress, this, [this](int done, int) {
        if (waiting_)
            pb->setValue(done);
    });
    connect(&store_, &KmlImportStore::importDone, this, &TfmImportKml::showImport);
    FormShow();
}

void TfmImportKml::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfmImportKml::FormShow()
{
    inserted_ = 0;
    last_ = KmlImportResult();
    Label1->setText(restr(kNoPointsText));
    AdvGlowButton2->setEnabled(false);
    AdvGlowButton1->setEnabled(true);
    TeButton1->setEnabled(true);
    if (store_.busy())
        memo->setPlainText(QString::fromUtf8(kStillRunningText));
}

void TfmImportKml::AdvGlowButton1Click()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Открыть файл"), QString(),
                                                      QStringLiteral("KML-файл (Google Earth) (*.kml);;XML-файл (*.xml)"));
    if (!path.isEmpty())
        loadFile(path);
}

bool TfmImportKml::loadFile(const QString& path)
{
    AdvGlowButton2->setEnabled(false);
    TreeView1->clear();
    QFile file(path);
    QString error;
    bool ok = false;
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
    } else {
        pb->hide();
        busy->show();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        ok = kml_.read(file.readAll());
        busy->hide();
        if (!ok)
            error = kml_.error();
    }
    if (!ok) {
        kml_ = KmlTree();
        Label1->setText(restr(kNoPointsText));
        if (balloon_)
            balloon_->ask(QString::fromUtf8(kTitleErrorLower),
                          QStringLiteral("Файл \"%1\" не прочитан как KML-файл: %2").arg(path, error),
                          BalloonKind::Error, BalloonButtons::Ok);
        return false;
    }
    fillTree();
    Label1->setText(restr(kPointsText) + QString::number(kml_.points()));
    if (kml_.points() > 0) {
        memo->clear();
        AdvGlowButton2->setEnabled(true);
    }
    return true;
}

void TfmImportKml::fillTree()
{
    TreeView1->clear();
    // The style makes each icon anew from its pictures: once per kind, not
    // once per node (a file of 8,000 placemarks took 38 s here that way).
    std::array<QIcon, 6> icons;
    for (KmlTree::Kind kind : {KmlTree::Kind::Folder, KmlTree::Kind::Placemark, KmlTree::Kind::Description,
                               KmlTree::Kind::DescriptionText, KmlTree::Kind::Point, KmlTree::Kind::CoordValue})
        icons[size_t(kind)] = kindIcon(style(), kind);
    // The items are built apart from the view and handed to it at once:
    // the view then hears of one insertion, not of every node.
    std::vector<QTreeWidgetItem*> items(size_t(kml_.size()), nullptr);
    QList<QTreeWidgetItem*> top;
    for (int n : kml_.order()) {
        const KmlTree::Node& node = kml_.node(n);
        auto* item = node.parent < 0 ? new QTreeWidgetItem : new QTreeWidgetItem(items[size_t(node.parent)]);
        item->setText(0, node.caption);
        item->setIcon(0, icons[size_t(node.kind)]);
        items[size_t(n)] = item;
        if (node.parent < 0)
            top << item;
    }
    TreeView1->addTopLevelItems(top);
    TreeView1->expandAll();
}

void TfmImportKml::AdvGlowButton2Click()
{
    memo->clear();
    if (store_.busy()) {
        // The button stays: this file can follow once the other one ends.
        memo->setPlainText(QString::fromUtf8(kStillRunningText));
        return;
    }
    AdvGlowButton2->setEnabled(false);
    if (kml_.isEmpty() || !database_ || !database_->connected())
        return;
    const std::vector<KmlPlacemark> placemarks = kmlPlacemarks(kml_);
    if (!store_.importPlacemarks(placemarks))
        return;
    waiting_ = true;
    AdvGlowButton1->setEnabled(false);
    busy->show();
    pb->show();
    pb->setRange(0, std::max(1, int(placemarks.size())));
    pb->setValue(0);
}

void TfmImportKml::showImport(const KmlImportResult& result)
{
    if (!waiting_) {
        // Closed while it ran: the bookmark tree and cache still follow
        // what it inserted, and what was not written is still said.
        if (result.inserted > 0)
            emit imported();
        // Opened again meanwhile: the memo said it was still running.
        if (memo->toPlainText() == QString::fromUtf8(kStillRunningText)) {
            memo->clear();
            showLines(result);
        }
        if (!QCoreApplication::closingDown())
            sayFailures(result);
        return;
    }
    waiting_ = false;
    AdvGlowButton1->setEnabled(true);
    last_ = result;
    inserted_ += last_.inserted;
    showLines(last_);
    Label1->setText(restr(kImportedText) + QString::number(kml_.points()) + QLatin1Char('/')
                    + QString::number(last_.inserted));
    busy->hide();
    pb->hide();
    sayFailures(last_);
}

void TfmImportKml::showLines(const KmlImportResult& result)
{
    for (const QString& line : result.lines)
        memo->append(line);
    for (const QString& skipped : result.skipped)
        memo->append(QStringLiteral("<font color=\"#b00000\">Пропущено, нет координат: ") + skipped.toHtmlEscaped()
                     + QStringLiteral("</font>"));
}

void TfmImportKml::sayFailures(const KmlImportResult& result)
{
    if (result.failed > 0 && balloon_)
        balloon_->ask(QString::fromUtf8(kTitleErrorLower),
                      QStringLiteral("Не записано закладок: %1. %2").arg(result.failed).arg(result.firstError),
                      BalloonKind::Error, BalloonButtons::Ok);
}

void TfmImportKml::FormCloseQuery()
{
    waiting_ = false;
    busy->hide();
    AdvGlowButton1->setEnabled(false);
    AdvGlowButton2->setEnabled(false);
    TeButton1->setEnabled(false);
    if (inserted_ > 0)
        emit imported();
    inserted_ = 0;
    TreeView1->clear();
    memo->clear();
    kml_ = KmlTree();
}

void TfmImportKml::done(int result)
{
    FormCloseQuery();
    QDialog::done(result);
}

}  // namespace corvane
