/*
 * Drives one update run from a window: fetch the archive, check its size, hand it to Installer,
 * then close. The first showEvent picks the path, either straight to runInstaller for an
 * interrupted installation or to btStartClick for a download. MultipartDownload reports back
 * through signals: its log lines supply m_expectedSize, and its final status arrives in
 * MPHttpRequestDone, which chooses between a delayed resume, the installation and giving up. The
 * enabled state of the buttons doubles as control state, because a waiting retry looks at btStop
 * before it resumes.
 */
#include "updater/windows/tform1.h"

#include "shell/update_versions.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace corvane::updater {

// One blue segment per download part, each with its range and position.
class SegmentBar : public QWidget {
public:
    explicit SegmentBar(QWidget* parent)
        : QWidget(parent)
    {
        setMinimumHeight(14);
    }
    void clear()
    {
        m_segments.clear();
        update();
    }
    // Parts may be announced in any order: the list grows to reach the index, and skipped slots
    // stay all zero, which paints nothing. Adding a part again overwrites its slot.
    void add(int part, qint64 from, qint64 to, qint64 position)
    {
        if (m_segments.size() <= part)
            m_segments.resize(part + 1);
        m_segments[part] = {from, to, position};
        update();
    }
    // A position for a part that add() has not yet announced is dropped.
    void setPosition(int part, qint64 position)
    {
        if (part < m_segments.size())
            m_segments[part].position = position;
        update();
    }
    int count() const { return int(m_segments.size()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        // The file size is taken from the highest end offset, plus one because `to` is inclusive.
        // With no segments it stays 0, and the early return avoids dividing by it.
        qint64 total = 0;
        for (const Segment& s : m_segments)
            total = qMax(total, s.to + 1);
        if (total <= 0)
            return;
        // Offsets are scaled to pixels. With parts 0..499 and 500..999 and a width of 200, the
        // second part at position 750 is painted from x 100 to 150. A position behind the part's
        // start gives a width of 0.
        for (const Segment& s : m_segments) {
            const int x0 = int(double(s.from) * width() / double(total));
            const int x1 = int(double(s.position) * width() / double(total));
            p.fillRect(QRect(x0, 0, qMax(0, x1 - x0), height()), Qt::blue);
        }
    }

private:
    // Byte offsets within the whole file. `position` is absolute too, not a count from `from`.
    struct Segment {
        qint64 from = 0;
        qint64 to = 0;
        qint64 position = 0;
    };
    QList<Segment> m_segments;
};

// The environment is read on each call, and a variable that is set but empty still wins over the
// constant.
QString TForm1::baseUrl()
{
    return qEnvironmentVariableIsSet("CORVANE_UPDATE_BASE_URL") ? qEnvironmentVariable("CORVANE_UPDATE_BASE_URL")
                                                               : QString::fromLatin1(kUpdateBaseUrl);
}

TForm1::TForm1(const QString& dataRoot, const QString& argument, QWidget* parent)
    : QMainWindow(parent)
    , m_argument(argument)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Обновление \"Tarvisk\""));
    // The layout has to be filled before the widgets are built, since edFile takes its initial
    // text from m_layout.archive().
    m_layout.dataRoot = dataRoot;
    m_layout.installDir = Installer::installDirOf(dataRoot);
    QDir().mkpath(m_layout.updateDir());

    auto* central = new QWidget(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("URL:"), central), 0, 0);
    edURL = new QLineEdit(baseUrl() + QLatin1String(kUpdateReleasePath), central);
    edURL->setObjectName(QStringLiteral("edURL"));
    grid->addWidget(edURL, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Файл:"), central), 1, 0);
    edFile = new QLineEdit(m_layout.archive(), central);
    edFile->setObjectName(QStringLiteral("edFile"));
    grid->addWidget(edFile, 1, 1);

    DisplayMemo = new QPlainTextEdit(central);
    DisplayMemo->setObjectName(QStringLiteral("DisplayMemo"));
    DisplayMemo->setReadOnly(true);

    // Gives each button an object name equal to its member name, so it can be found with
    // findChild.
    auto makeButton = [central](const char* name, const QString& text) {
        auto* b = new QPushButton(text, central);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    btStart = makeButton("btStart", QStringLiteral("Начать"));
    btStop = makeButton("btStop", QStringLiteral("Прервать"));
    btPause = makeButton("btPause", QStringLiteral("Приостановить"));
    btResume = makeButton("btResume", QStringLiteral("Продолжить"));
    btClean = makeButton("btClean", QStringLiteral("Очистить дисплей"));
    btClose = makeButton("btClose", QStringLiteral("Закрыть"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btStart, btStop, btPause, btResume, btClean, btClose})
        buttons->addWidget(b);

    lbLoad = new QLabel(QStringLiteral("Процесс загрузки:"), central);
    lbLoad->setObjectName(QStringLiteral("lbLoad"));
    pb = new QProgressBar(central);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setRange(0, 100);
    pb->setValue(0);
    mpBar = new SegmentBar(central);
    mpBar->setObjectName(QStringLiteral("mpBar"));

    auto* column = new QVBoxLayout(central);
    column->addLayout(grid);
    column->addWidget(DisplayMemo, 1);
    column->addLayout(buttons);
    column->addWidget(lbLoad);
    column->addWidget(pb);
    column->addWidget(mpBar);
    setCentralWidget(central);
    sb = new QStatusBar(this);
    sb->setObjectName(QStringLiteral("sb"));
    setStatusBar(sb);
    resize(640, 420);

    // Only the four transfer buttons are governed by setButtons(); btClean and btClose stay
    // enabled throughout.
    setStopped();
    connect(btStart, &QPushButton::clicked, this, &TForm1::btStartClick);
    connect(btStop, &QPushButton::clicked, this, &TForm1::btStopClick);
    connect(btPause, &QPushButton::clicked, this, &TForm1::btPauseClick);
    connect(btResume, &QPushButton::clicked, this, &TForm1::btResumeClick);
    connect(btClean, &QPushButton::clicked, this, &TForm1::btCleanClick);
    connect(btClose, &QPushButton::clicked, this, &TForm1::btCloseClick);

    connect(&m_http, &MultipartDownload::display, this, &TForm1::MPHttpDisplay);
    connect(&m_http, &MultipartDownload::segmentAdded, this,
            [this](int part, qint64 from, qint64 to, qint64 position) { mpBar->add(part, from, to, position); });
    connect(&m_http, &MultipartDownload::positionChanged, this, [this](int part, qint64 position, int percent) {
        mpBar->setPosition(part, position);
        pb->setValue(percent);
    });
    // The elapsed time is a clock time counted from midnight: 3725000 ms shows as 01:02:05, and
    // after 24 hours it starts again at zero.
    connect(&m_http, &MultipartDownload::stats, this, [this](qint64 bytes, double percent, double kbps, qint64 ms) {
        sb->showMessage(QStringLiteral("Скачано байт: %1  %: %2  Скорость kbps: %3  Прошло времени: %4")
                            .arg(bytes)
                            .arg(QString::asprintf("%3.0f", percent))
                            .arg(QString::asprintf("%6.2f", kbps))
                            .arg(QTime(0, 0).addMSecs(int(ms)).toString(QStringLiteral("hh:mm:ss"))));
    });
    connect(&m_http, &MultipartDownload::requestDone, this, &TForm1::MPHttpRequestDone);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window can be shown more than once, for example after being hidden; only the first time
    // may start work.
    if (m_shown)
        return;
    m_shown = true;
    if (m_argument == QLatin1String("beta"))
        edURL->setText(baseUrl() + QLatin1String(kUpdateBetaPath));
    // Recovery comes before the interrupted() check, so that the check sees the state recovery
    // leaves behind. A failure here is only logged and does not end the run.
    QString why;
    if (!Installer::recover(m_layout, &why))
        Display(why);
    if (Installer::interrupted(m_layout)) {
        // The program was ended for an installation that never finished:
        // it is finished (or undone) from the archive there is, without the
        // download and without asking again.
        setButtons(false, false, false, false);
        mpBar->hide();
        // A zero timer defers the work to the event loop, so this handler returns first.
        // runInstaller() may close the window, which should not happen inside its own show event.
        QTimer::singleShot(0, this, &TForm1::runInstaller);
        return;
    }
    QTimer::singleShot(0, this, &TForm1::btStartClick);
}

void TForm1::Display(const QString& text)
{
    DisplayMemo->appendPlainText(text);
}

void TForm1::setButtons(bool start, bool stop, bool pause, bool resume)
{
    btStart->setEnabled(start);
    btStop->setEnabled(stop);
    btPause->setEnabled(pause);
    btResume->setEnabled(resume);
}

void TForm1::btStartClick()
{
    mpBar->clear();
    // The buttons are switched before start() so that its failure branch, which calls
    // setStopped(), has the last word.
    setButtons(false, true, true, false);
    QString why;
    if (!m_http.start(QUrl(edURL->text().trimmed()), edFile->text().trimmed(),
                      edFile->text().trimmed() + QStringLiteral(".Status"), &why)) {
        Display(QStringLiteral("Загрузка обновления невозможна. ") + why);
        setStopped();
    }
}

// Serves both the button and the automatic retry. It must build the same target and ".Status"
// paths as btStartClick(), or the earlier progress would not be found. The bar is emptied because
// segmentAdded fills it again.
void TForm1::btResumeClick()
{
    setButtons(false, true, true, false);
    mpBar->clear();
    QString why;
    if (!m_http.resume(QUrl(edURL->text().trimmed()), edFile->text().trimmed(),
                       edFile->text().trimmed() + QStringLiteral(".Status"), &why)) {
        Display(QStringLiteral("Невозможно продолжить загрузку обновления. ") + why);
        setStopped();
    }
}

// Besides ending the transfer, this restores the full number of retries. Disabling btStop also
// makes a retry timer that fires in this state do nothing.
void TForm1::btStopClick()
{
    m_http.abort();
    m_retries = 0;
    setStopped();
}

void TForm1::btPauseClick()
{
    m_http.pause();
    setButtons(false, true, false, true);
}

void TForm1::btCleanClick()
{
    DisplayMemo->clear();
}

void TForm1::btCloseClick()
{
    close();
}

// Picks the expected size out of the download's log text, so the wording matched here must stay in
// step with what MultipartDownload emits. The number is whatever follows the first "=": "HeaderEnd
// ContentLength=1048576" gives 1048576. A missing "=" or an unreadable number gives 0, meaning the
// size is unknown.
void TForm1::MPHttpDisplay(const QString& line)
{
    Display(line);
    if (line.contains(QLatin1String("HeaderEnd ContentLength"))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        bool ok = false;
        const qint64 n = eq < 0 ? 0 : line.mid(eq + 1).trimmed().toLongLong(&ok);
        m_expectedSize = ok ? n : 0;
    }
}

void TForm1::MPHttpRequestDone(int status, const QString& reason)
{
    const qint64 received = m_http.bytesReceived();
    const bool transferEnded = status == 200 || status == 0;  // no HTTP refusal
    // An unknown size counts as incomplete, just like a short file: 600 bytes received of 1000
    // expected leads to a retry.
    if (transferEnded && (m_expectedSize == 0 || m_expectedSize > received)) {
        Display(QStringLiteral("Ошибка загрузки файла"));
        // With the default delays of 2000, 5000 and 10000 ms there are three resumes after the
        // first attempt, so the message reports 4 attempts.
        if (m_retries >= m_retryDelays.size()) {
            m_retries = 0;
            Display(QStringLiteral("Загрузка файла не удалась после %1 попыток").arg(m_retryDelays.size() + 1));
            m_assistant.ask(QString::fromUtf8(kTitleError), QStringLiteral("Не удалось загрузить файл обновления"),
                            BalloonKind::Error, BalloonButtons::Ok);
            setStopped();
            return;
        }
        const int delay = m_retryDelays.at(m_retries++);
        // Stop stays enabled during the wait: it lets the user cancel, and it is the flag the
        // timer tests.
        setButtons(false, true, false, false);
        QTimer::singleShot(delay, this, [this] {
            if (btStop->isEnabled())  // not stopped meanwhile
                btResumeClick();
        });
        return;
    }
    // Installation needs status 200 and an exact size match. Status 0 with all bytes received, or
    // more bytes than expected, falls through to the message below.
    if (status == 200 && received == m_expectedSize && m_expectedSize > 0) {
        m_retries = 0;
        install();
        return;
    }
    Display(QStringLiteral("Загрузка файла прервана. Код завершения #%1 %2").arg(status).arg(reason));
    // Status 204 keeps the buttons as they are, so a Resume button enabled by btPauseClick()
    // remains usable.
    if (status != 204)
        setStopped();
}

void TForm1::install()
{
    Display(QStringLiteral("Загрузка файла успешно завершена"));
    pb->setValue(100);
    // All transfer buttons go off before the question, so no new download can be started from them
    // while the finished archive waits to be unpacked.
    setButtons(false, false, false, false);
    m_assistant.ask(QString::fromUtf8(kTitleAttention),
                    QStringLiteral("Файл обновления готов для распаковки и замены. Для продолжения нажмите \"ОК\""),
                    BalloonKind::Information, BalloonButtons::Ok);
    // The same progress bar now counts the installation from 0, and the segment bar has nothing to
    // show for it.
    pb->setValue(0);
    mpBar->hide();
    runInstaller();
}

void TForm1::runInstaller()
{
    lbLoad->setText(QStringLiteral("Распаковка архива..."));
    // The installer runs synchronously on this thread, so pending events are handled once to let
    // the new label text appear first.
    QCoreApplication::processEvents();

    // The installation's lines go to the memo, its progress to the bar.
    struct WindowReport : InstallReport {
        explicit WindowReport(TForm1& window) : window_(window) {}
        void line(const QString& text) override { window_.Display(text); }
        void percent(int value) override { window_.pb->setValue(value); }
        TForm1& window_;
    } report(*this);
    // The installer is given a pointer to `report`, which is declared earlier and therefore
    // outlives it.
    Installer installer(m_layout, m_timeouts);
    installer.setReport(&report);
    installer.setOwnFile(m_ownFile);
    QString why;
    // On failure the window stays open with the reason in the log and Start enabled, so the user
    // can download again.
    if (!installer.run(&why)) {
        Display(why);
        m_assistant.ask(QString::fromUtf8(kTitleError), why, BalloonKind::Error, BalloonButtons::Ok);
        setStopped();
        emit installFinished(false);
        return;
    }
    const QString history = m_layout.dataRoot + QStringLiteral("history.txt");
    // The history is opened only where a graphical session is evident: a platform other than
    // offscreen and a display variable set. Otherwise this step is skipped and the installation
    // still counts as successful.
    const bool desktop = QGuiApplication::platformName() != QLatin1String("offscreen")
                         && (qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY"));
    if (desktop && QFileInfo::exists(history))
        QDesktopServices::openUrl(QUrl::fromLocalFile(history));
    emit installFinished(true);
    close();
}


}  // namespace corvane::updater
