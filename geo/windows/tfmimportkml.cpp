/*
 * Imports bookmarks from a KML file in two background steps. loadFile has a worker read the file,
 * fileRead passes the tree to the view filler, and treeFilled enables the import button; that
 * button hands the placemarks to store_, whose result arrives in showImport. Closing the dialog
 * abandons a load but lets a running import finish. The counter read_ tells whether a file answer
 * is still wanted, and waiting_ whether an import belongs to the current opening of the window.
 */
#include "geo/windows/tfmimportkml.h"

#include "geo/windows/bookmark_editor.h"
#include "platform/worker_call.h"
#include "shell/language.h"
#include "shell/message_balloon.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace corvane {

namespace {

constexpr int kPointsText = 1084;    // "Записи:"
constexpr int kImportedText = 1090;  // "Записи:"
constexpr int kNoPointsText = 1091;  // "Записи: 0"
// Said when the window opens again, or "Импорт" is clicked, while the
// import asked before it was closed still runs.
constexpr char kStillRunningText[] = "Импорт ещё выполняется";

// What the worker hands back for a file: its tree, or why it was refused.
struct FileAnswer {
    KmlTree tree;
    QString error;
};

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
    // Every row is one line with its icon: the view need not ask each of
    // tens of thousands of rows for its height.
    TreeView1->setUniformRowHeights(true);
    fill_ = new KmlTreeFill(TreeView1, this);
    connect(fill_, &KmlTreeFill::filled, this, &TfmImportKml::treeFilled);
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
    // An import left running by a closed window still reports progress; waiting_ keeps that off
    // the bar.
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
    // A load can be under way before the window is shown; its button then stays disabled until the
    // load ends.
    AdvGlowButton1->setEnabled(!loading());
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

void TfmImportKml::loadFile(const QString& path)
{
    // Comes first so that the previous read and fill are stopped before the rows and the tree they
    // work for are emptied.
    dropLoad();
    AdvGlowButton1->setEnabled(false);
    AdvGlowButton2->setEnabled(false);
    fill_->clear();
    kml_ = KmlTree();
    Label1->setText(restr(kNoPointsText));
    // Reading gives no progress figure, so only the waiting text shows; the bar belongs to the
    // import.
    pb->hide();
    busy->show();
    reading_ = true;
    // Each read keeps its own number. If file A got 2 and B is then opened, dropLoad raises the
    // counter to 3 and B gets 4, so A's late answer no longer matches and is dropped.
    const quint64 read = ++read_;
    // Shared with the worker, which holds its own reference: dropLoad can let go of the flag while
    // the worker still reads it.
    auto stop = std::make_shared<std::atomic_bool>(false);
    stopRead_ = stop;
    startOnWorker(
        this,
        [path, stop]() -> FileAnswer {
            // Runs off the window's thread, so it uses only its captured path and flag and its own
            // locals, not the dialog's members.
            FileAnswer a;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                a.error = file.errorString();
            else if (!a.tree.read(file, stop.get()))
                a.error = a.tree.error();
            return a;
        },
        [this, read, path](FileAnswer a) {
            if (read == read_)
                fileRead(path, std::move(a.tree), a.error);
        });
}

void TfmImportKml::dropLoad()
{
    // Moving the counter on is what discards a late answer; the stop flag merely asks the worker
    // to end sooner.
    ++read_;
    if (stopRead_)
        stopRead_->store(true);
    stopRead_.reset();
    reading_ = false;
    fill_->stop();
}

void TfmImportKml::fileRead(const QString& path, KmlTree tree, const QString& error)
{
    reading_ = false;
    stopRead_.reset();
    // A non-empty error is the sole sign of failure. The tree was emptied by loadFile and the
    // import button disabled there, so both stay that way.
    if (!error.isEmpty()) {
        busy->hide();
        // The file button is left disabled if an import is still running; showImport enables it
        // again.
        AdvGlowButton1->setEnabled(!waiting_);
        if (balloon_)
            balloon_->ask(QString::fromUtf8(kTitleErrorLower),
                          QStringLiteral("Файл \"%1\" не прочитан как KML-файл: %2").arg(path, error),
                          BalloonKind::Error, BalloonButtons::Ok);
        emit fileLoaded(false);
        return;
    }
    // Moved into the member before filling, because the parameter ends with this call while filled
    // is reported separately through treeFilled. Success is announced there, once the rows are in.
    kml_ = std::move(tree);
    fill_->start(kml_);
}

void TfmImportKml::treeFilled()
{
    busy->hide();
    AdvGlowButton1->setEnabled(!waiting_);
    Label1->setText(restr(kPointsText) + QString::number(kml_.points()));
    // A file without points still counts as loaded, but its import button stays disabled.
    if (kml_.points() > 0) {
        memo->clear();
        AdvGlowButton2->setEnabled(true);
    }
    emit fileLoaded(true);
}

void TfmImportKml::AdvGlowButton2Click()
{
    memo->clear();
    if (store_.busy()) {
        // The button stays: this file can follow once the other one ends.
        memo->setPlainText(QString::fromUtf8(kStillRunningText));
        return;
    }
    // Disabled before the checks, and only treeFilled enables it again, so one load cannot be
    // imported twice; another import needs another load.
    AdvGlowButton2->setEnabled(false);
    if (loading() || kml_.isEmpty() || !database_ || !database_->connected())
        return;
    const std::vector<KmlPlacemark> placemarks = kmlPlacemarks(kml_);
    if (!store_.importPlacemarks(placemarks))
        return;
    // Set only once the store has taken the job. Setting it earlier would leave the window waiting
    // for a result that never comes when the store refuses.
    waiting_ = true;
    AdvGlowButton1->setEnabled(false);
    busy->show();
    pb->show();
    // QProgressBar treats the range 0 to 0 as an endless busy animation, so an empty list gets 0
    // to 1 instead.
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
        // No message is raised while the application object is being destroyed.
        if (!QCoreApplication::closingDown())
            sayFailures(result);
        return;
    }
    waiting_ = false;
    AdvGlowButton1->setEnabled(true);
    last_ = result;
    // Adds up over all imports of one opening, so FormCloseQuery can emit imported once: runs of
    // 30 and 12 make 42 and a single signal. The label below shows this run alone, for example
    // 120/30 for a file of 120 points.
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
    // The line is HTML, so the name is escaped; a "<" in it would otherwise be read as markup.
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
    dropLoad();
    // From here on, a result still to come takes the other branch of showImport, which emits
    // imported for itself. The signal below covers only the imports already finished.
    waiting_ = false;
    busy->hide();
    AdvGlowButton1->setEnabled(false);
    AdvGlowButton2->setEnabled(false);
    TeButton1->setEnabled(false);
    if (inserted_ > 0)
        emit imported();
    // Zeroed so that a second close does not announce the same bookmarks again.
    inserted_ = 0;
    fill_->clear();
    memo->clear();
    kml_ = KmlTree();
}

// accept, reject and the title bar's close button all end in done, so this one override cleans up
// for each of them, before the base class hides the window.
void TfmImportKml::done(int result)
{
    FormCloseQuery();
    QDialog::done(result);
}

}  // namespace corvane
