/*
 * Exports the host's track to KML or PLT files and imports PLT files for the host's target object.
 * Each export checks that there is something to write, asks for a path, writes the file in one go
 * and reports completion only if that worked. The import opens the file here, hands it to the
 * host's job and returns at once; its end is handled later by a callback built to work without the
 * dialog. Points, connection and messages all go through host_, and without it the buttons do
 * nothing.
 */
#include "monitor/windows/tfmexpimp.h"

#include "monitor/plt_import_job.h"
#include "monitor/track_export.h"
#include "shell/language.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace corvane {
namespace {

QToolButton* wideButton(const char* name, const QString& text, QWidget* parent, QBoxLayout* into)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    // Lets the buttons stretch to the same full width; a tool button otherwise keeps to the size
    // of its text.
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    into->addWidget(b);
    return b;
}

}  // namespace

TfmExpImp::TfmExpImp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmExpImp"));
    setWindowTitle(QStringLiteral("Экспорт/импорт трека"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(322, 229);
    auto* layout = new QVBoxLayout(this);
    chSort = new QCheckBox(QStringLiteral("Сортировка точек трека при экспорте"), this);
    chSort->setObjectName(QStringLiteral("chSort"));
    layout->addWidget(chSort);
    auto* sortLabel = new QLabel(QStringLiteral("по возрастанию времени"), this);
    sortLabel->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(sortLabel);
    btOzi = wideButton("btOzi", QStringLiteral("Экспорт в формате программы OziExplorer"), this, layout);
    AdvGlowButton1 = wideButton("AdvGlowButton1", QStringLiteral("Импорт из формата программы OziExplorer"), this, layout);
    btExportGoogle = wideButton("btExportGoogle", QStringLiteral("Экспорт в формате программы GoogleEarth"), this, layout);
    AdvGlowButton2 = wideButton("AdvGlowButton2", QStringLiteral("Закрыть"), this, layout);
    connect(btOzi, &QToolButton::clicked, this, [this] { btOziClick(); });
    connect(AdvGlowButton1, &QToolButton::clicked, this, [this] { AdvGlowButton1Click(); });
    connect(btExportGoogle, &QToolButton::clicked, this, [this] { btExportGoogleClick(); });
    connect(AdvGlowButton2, &QToolButton::clicked, this, &QDialog::reject);
}

QString TfmExpImp::choose(TrackFile which)
{
    // A chooser, when set, answers in place of the file dialogs. Either way an empty path means
    // nothing was chosen, and the callers stop there.
    if (chooser_)
        return chooser_->choose(which);
    switch (which) {
    case TrackFile::KmlToWrite:
        return QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт в Google Earth"), QString(),
                                            QStringLiteral("Google Earth (*.kml)"));
    case TrackFile::PltToWrite:
        return QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт в OziEplorer"), QString(),
                                            QStringLiteral("OziExplorer (*.plt)"));
    case TrackFile::PltToRead:
        return QFileDialog::getOpenFileName(this, QStringLiteral("Импорт трека OziEplorer"), QString(),
                                            QStringLiteral("OziExplorer (*.plt)"));
    }
    return {};
}

bool TfmExpImp::writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed open, write
    // or commit leaves an existing file at the path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (host_)
            host_->fileFailed(path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    return true;
}

namespace {

QString withSuffix(QString path, const QString& suffix)
{
    // An empty path stays empty, so a cancelled choice is still recognised afterwards. "a" becomes
    // "a.kml", "a.KML" is kept, and "a.txt" becomes "a.txt.kml".
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
        path += QLatin1Char('.') + suffix;
    return path;
}

}  // namespace

void TfmExpImp::btExportGoogleClick()
{
    if (!host_ || host_->trackPoints().empty())
        return;
    const QString path = withSuffix(choose(TrackFile::KmlToWrite), QStringLiteral("kml"));
    if (path.isEmpty())
        return;
    const auto [start, end] = host_->selectionPeriod();
    if (!writeFile(path, kmlText(host_->trackPoints(), chSort->isChecked(), kmlPeriodText(start, end))))
        return;
    host_->complete(restr(991));
}

void TfmExpImp::btOziClick()
{
    // Tests the positions that exportedPositions returns, not the raw points, so a track with
    // points but no such positions stops before a file is asked for.
    if (!host_ || exportedPositions(host_->trackPoints(), false).empty())
        return;
    const QString path = withSuffix(choose(TrackFile::PltToWrite), QStringLiteral("plt"));
    if (path.isEmpty())
        return;
    if (!writeFile(path, pltText(host_->trackPoints(), chSort->isChecked())))
        return;
    host_->complete(restr(992));
}

void TfmExpImp::AdvGlowButton1Click()
{
    if (!host_ || importRunning_)
        return;
    // A local copy for the callbacks below, which must not reach the host through a dialog that
    // may be gone.
    TrackExchangeHost* const host = host_;
    // Taken before the file dialog opens, so the import goes to the object that was the target
    // when the button was pressed.
    const PltImportTarget target = host->importTarget();
    if (target.idObj == 0) {
        host->status(QStringLiteral("Импорт трека из файла \"OziExplorer\": не выбран объект"));
        return;
    }
    const QString path = choose(TrackFile::PltToRead);
    if (path.isEmpty())
        return;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        host->fileFailed(path + QStringLiteral(": ") + file->errorString());
        return;
    }
    // The import runs on the host's worker; the button is off until it
    // ends. The dialog may be closed and deleted meanwhile: the end is told
    // to `host`, which outlives its import worker, and only a dialog still
    // alive gets its button back.
    importRunning_ = true;
    AdvGlowButton1->setEnabled(false);
    host->importing(true);
    PltImportJob& job = host->pltImport();
    // Turns null when the dialog is deleted, which is how giveBack knows whether there is still a
    // button to enable.
    const QPointer<TfmExpImp> self(this);
    const auto giveBack = [host, self] {
        host->importing(false);
        if (self) {
            self->importRunning_ = false;
            self->AdvGlowButton1->setEnabled(true);
        }
    };
    // The job takes over the open file. If it refuses to start, no end will be reported for this
    // attempt, so the state set above is undone at once.
    if (!job.start(std::move(file), target, host->importConnection(), host)) {
        // Another import of this host runs still.
        giveBack();
        return;
    }
    // The job itself is the context object, so the connection survives the dialog. It is
    // single-shot because the host's job serves later imports too: a lasting connection would run
    // this handler again at the end of each of them.
    connect(
        &job, &PltImportJob::finished, &job,
        [host, giveBack](const PltImportResult& result) {
            giveBack();
            importEnded(host, result);
        },
        Qt::SingleShotConnection);
}

// Works from the host and the result alone, as the dialog may no longer exist. The summary goes to
// the status in every case; the notice depends on the end.
void TfmExpImp::importEnded(TrackExchangeHost* host, const PltImportResult& result)
{
    host->status(result.summary());
    // A count line that is no number ends without any notice, and so does an
    // import stopped by the program's close; an import that was refused,
    // stopped early or lost rows is not reported as a success.
    if (result.end == PltImportResult::End::BadCount || result.end == PltImportResult::End::Stopped)
        return;
    // Both conditions count: an import that ran to its end but has 3 failed rows gives a warning,
    // not a completion.
    if (result.end == PltImportResult::End::Done && result.failed == 0)
        host->complete(restr(995));
    else
        host->warning(result.summary());
}

}  // namespace corvane
