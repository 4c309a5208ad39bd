#include "shell/language.h"

#include "platform/appdir.h"
#include "shell/language_grids.h"
#include "shell/language_windows.h"
#include "shell/options_mapping.h"
#include "shell/qt_catalogue.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaMethod>
#include <QMutex>
#include <QSaveFile>
#include <QWidget>

#include <algorithm>

static void initTextsResource()
{
    Q_INIT_RESOURCE(texts);
}

namespace corvane {

struct LoadedLanguage {
    Language::Info info;
    LngFile file;
    QVector<QString> texts;  // restr0.. of this language
    QVector<bool> present;   // whether the file gives restrN at all
};

namespace {

const QString kEnglishFile = QStringLiteral("english.lng");

QByteArray readResource(const QString& path)
{
    initTextsResource();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing built-in resource %s", qPrintable(path));
    return f.readAll();
}

// The number of a constant name "restr<n>", or -1.
int constantNumber(QStringView name)
{
    if (!name.startsWith(u"restr") || name.size() == 5 || name.size() > 9)
        return -1;
    const QStringView digits = name.sliced(5);
    if (digits.size() > 1 && digits.front() == u'0')
        return -1;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return -1;
    const int n = digits.toInt();
    return n < kNamedTextCount ? n : -1;
}

// restr972 and restr975 repeat the administrator's name: one constant.
int canonical(int n)
{
    return (n == 972 || n == 975) ? kAdminNameText : n;
}

const QVector<QString>& russianTable()
{
    static const QVector<QString> table = [] {
        QVector<QString> t(kNamedTextCount);
        const QString text = QString::fromUtf8(readResource(QStringLiteral(":/shell/texts/restr_ru.txt")));
        for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
            const qsizetype tab = line.indexOf(u'\t');
            if (tab < 0)
                continue;
            bool ok = false;
            const int n = line.first(tab).toInt(&ok);
            if (ok && n >= 0 && n < kNamedTextCount)
                t[n] = LngFile::unescape(line.sliced(tab + 1).toString());
        }
        return t;
    }();
    return table;
}

std::shared_ptr<const LoadedLanguage> makeTranslation(const Language::Info& info, LngFile file)
{
    auto t = std::make_shared<LoadedLanguage>();
    t->info = info;
    t->texts.resize(kNamedTextCount);
    t->present.resize(kNamedTextCount);
    for (const auto& [name, value] : file.constants) {
        const int n = constantNumber(name);
        if (n >= 0) {
            t->texts[n] = value;
            t->present[n] = true;
        }
    }
    t->file = std::move(file);
    return t;
}

// The language in use for lookups from any thread; null means Russian.
QMutex g_currentMutex;
std::shared_ptr<const LoadedLanguage> g_current;

}  // namespace

QString russianText(int n)
{
    if (n < 0 || n >= kNamedTextCount)
        return {};
    return russianTable().at(canonical(n));
}

QString restr(int n)
{
    if (n < 0 || n >= kNamedTextCount)
        return {};
    n = canonical(n);
    std::shared_ptr<const LoadedLanguage> t;
    {
        QMutexLocker lock(&g_currentMutex);
        t = g_current;
    }
    if (t && t->present.at(n))
        return t->texts.at(n);
    return russianTable().at(n);
}

QString restr(const QString& name)
{
    const int n = constantNumber(name);
    return n < 0 ? QString() : restr(n);
}

QString adminName()
{
    return restr(kAdminNameText).trimmed();
}

Language& Language::instance()
{
    static Language* manager = new Language;  // lives until the process ends
    return *manager;
}

Language::Language() = default;
Language::~Language() = default;

void Language::log(const QString& line) const
{
    if (isSignalConnected(QMetaMethod::fromSignal(&Language::logLine)))
        emit logLine(line);
    else
        qWarning().noquote() << line;
}

const LngFile& Language::builtInEnglish()
{
    static const LngFile file = [] {
        QStringList warnings;
        LngFile f = LngFile::fromText(builtInEnglishText(), &warnings);
        Q_ASSERT_X(warnings.isEmpty(), "builtInEnglish", qPrintable(warnings.join(u'\n')));
        return f;
    }();
    return file;
}

QString Language::builtInEnglishText()
{
    static const QString text = QString::fromUtf8(readResource(QStringLiteral(":/shell/texts/english.txt")));
    return text;
}

int Language::windowPropertyNumber(const QString& section, const QString& key)
{
    static const QHash<QString, QHash<QString, int>> numbers = [] {
        QHash<QString, QHash<QString, int>> map;
        const LngFile f = LngFile::fromText(
            QString::fromUtf8(readResource(QStringLiteral(":/shell/texts/window_props.txt"))));
        for (const LngFile::Section& s : f.sections)
            for (auto it = s.properties.cbegin(); it != s.properties.cend(); ++it)
                map[s.name].insert(it.value(), it.key());
        return map;
    }();
    const auto s = numbers.constFind(section);
    if (s == numbers.cend())
        return -1;
    return s->value(key, -1);
}

void Language::start(const QString& dir)
{
    const QString root = dir.isEmpty() ? appDir() : dir;
    watchShownWindows();
    useQtCatalogue();
    writeEnglishFile(root);
    scan(root);
}

bool Language::writeEnglishFile(const QString& dir)
{
    const QString path = QDir(dir).filePath(kEnglishFile);
    const QByteArray bytes = LngFile::encode(builtInEnglishText());
    // A file that holds these bytes already (every start but the first) is
    // left as it is: replacing it costs a synced write before the splash.
    {
        QFile current(path);
        if (current.open(QIODevice::ReadOnly) && current.size() == bytes.size() && current.readAll() == bytes)
            return true;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        log(QStringLiteral("Не удалось записать файл перевода %1: %2").arg(path, file.errorString()));
        return false;
    }
    file.write(bytes);
    if (!file.commit()) {
        log(QStringLiteral("Не удалось записать файл перевода %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

void Language::scan(const QString& dir)
{
    QStringList names;
    const QFileInfoList found = QDir(dir).entryInfoList(QDir::Files | QDir::Readable | QDir::Hidden);
    for (const QFileInfo& fi : found)
        if (fi.fileName().endsWith(QLatin1String(".lng"), Qt::CaseInsensitive))
            names.append(fi.fileName());
    const bool hasEnglish = std::any_of(names.cbegin(), names.cend(), [](const QString& n) {
        return n.compare(kEnglishFile, Qt::CaseInsensitive) == 0;
    });
    if (!hasEnglish)
        names.append(kEnglishFile);
    // English, which the program carries, is always index 1, as the options
    // dialog's own item says and as a stored `language` of 1 was chosen; a
    // file added later does not move it. The others follow by name.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const bool englishA = a.compare(kEnglishFile, Qt::CaseInsensitive) == 0;
        const bool englishB = b.compare(kEnglishFile, Qt::CaseInsensitive) == 0;
        if (englishA != englishB)
            return englishA;
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });

    QList<std::shared_ptr<const LoadedLanguage>> list;
    for (const QString& name : names) {
        Info info;
        info.fileName = name;
        info.name = QFileInfo(name).completeBaseName();
        if (name.compare(kEnglishFile, Qt::CaseInsensitive) == 0) {
            // The program carries this one; the file on disk is its copy.
            info.langId = builtInEnglish().langId();
            list.append(makeTranslation(info, builtInEnglish()));
            continue;
        }
        QString error;
        QStringList warnings;
        const QString path = QDir(dir).filePath(name);
        std::optional<LngFile> file = LngFile::read(path, &error, &warnings);
        if (!file) {
            log(QStringLiteral("Файл перевода %1 не прочитан: %2").arg(path, error));
            continue;
        }
        for (const QString& w : warnings)
            log(QStringLiteral("Файл перевода %1, %2").arg(path, w));
        info.langId = file->langId();
        list.append(makeTranslation(info, std::move(*file)));
    }

    // Keep the language in use when it is still offered, else fall back to Russian.
    const std::shared_ptr<const LoadedLanguage> was = current();
    translations_ = list;
    int index = 0;
    if (was) {
        for (int i = 0; i < translations_.size(); ++i)
            if (translations_.at(i)->info.fileName == was->info.fileName)
                index = i + 1;
    }
    setlanguage(index);
}

QList<Language::Info> Language::languages() const
{
    QList<Info> out;
    out.append(Info{QStringLiteral("Русский"), QString(), kBuiltInLangId});
    for (const auto& t : translations_)
        out.append(t->info);
    return out;
}

int Language::count() const
{
    return int(translations_.size()) + 1;
}

int Language::currentIndex() const
{
    return currentIndex_;
}

std::shared_ptr<const LoadedLanguage> Language::current() const
{
    if (currentIndex_ <= 0 || currentIndex_ > translations_.size())
        return nullptr;
    return translations_.at(currentIndex_ - 1);
}

void Language::useQtCatalogue()
{
    // Russian is the built-in language; the others get Qt's own English.
    const QString before = QtCatalogue::current();
    QString why;
    if (!QtCatalogue::use(currentIndex_ <= 0 ? QStringLiteral("ru") : QString(), &why) && !why.isEmpty()
        && !qtCatalogueMissingSaid_) {
        qtCatalogueMissingSaid_ = true;
        log(QStringLiteral("Стандартные окна Qt останутся на английском: ") + why);
    }
    // Qt's texts only change with its catalogue: a switch between two of
    // our languages that share it (and the start-up's switch to the
    // language already in use) need not visit every widget of the program.
    if (QtCatalogue::current() != before)
        QtCatalogue::retitleTabCloseButtons();
}

int Language::setlanguage(int index)
{
    if (index > translations_.size()) {
        log(QStringLiteral("Язык с номером %1 не найден, выбран русский").arg(index));
        index = 0;
    }
    if (index < 0)
        index = 0;
    // The built-in Russian kept: every window shows its own texts already
    // (a Russian pass writes only the captured Russian texts back), so the
    // windows are not walked; controls added since are captured by the
    // next switch to a translation. The start-up sequence sets the stored
    // language, mostly this one, on every start.
    const bool stayRussian = index == 0 && currentIndex_ == 0;
    currentIndex_ = index;
    {
        QMutexLocker lock(&g_currentMutex);
        g_current = current();
    }
    useQtCatalogue();
    // Windows destroyed since they registered are dropped here.
    std::erase_if(windows_, [](const std::unique_ptr<WindowTexts>& w) { return !w->window(); });
    if (!stayRussian) {
        for (auto& w : windows_) {
            w->captureNew();
            applyWindow(*w);
        }
    }
    emit languageChanged(index);
    return index;
}

void Language::offerLanguages(QComboBox* combo) const
{
    // The dialog's own items name Russian and English (always index 1); a
    // further translation file is offered under its file's base name.
    const QList<Info> list = languages();
    const qsizetype own = languageItems().size();
    while (combo->count() > std::max(own, list.size()))
        combo->removeItem(combo->count() - 1);
    for (qsizetype i = own; i < list.size(); ++i) {
        const QString text = u' ' + list.at(i).name;
        if (i < combo->count())
            combo->setItemText(int(i), text);
        else
            combo->addItem(text);
    }
}

QString Language::windowText(const QString& section, const QString& key, const QString& russian) const
{
    const auto t = current();
    if (!t)
        return russian;
    const int number = windowPropertyNumber(section, key);
    if (number < 0)
        return russian;
    const LngFile::Section* s = t->file.section(section);
    if (!s)
        return russian;
    const auto it = s->properties.constFind(number);
    return it == s->properties.cend() ? russian : it.value();
}

void Language::applyWindow(WindowTexts& w) const
{
    const QString section = w.section();
    w.apply([&](const QString& key, const QString& russian) {
        return windowText(section, key, russian);
    });
}

void Language::recaptureWindows()
{
    std::erase_if(windows_, [](const std::unique_ptr<WindowTexts>& w) { return !w->window(); });
    for (auto& w : windows_)
        if (w->captureNew() > 0)
            applyWindow(*w);
}

void Language::watchShownWindows()
{
    if (watching_ || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    watching_ = true;
}

bool Language::isRegistered(const QWidget* window) const
{
    return std::any_of(windows_.cbegin(), windows_.cend(),
                       [window](const std::unique_ptr<WindowTexts>& w) { return w->window() == window; });
}

bool Language::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() || w->objectName().isEmpty() || isRegistered(w))
        return false;
    const QString section = w->objectName();
    const auto t = current();
    if (builtInEnglish().section(section) || (t && t->file.section(section)))
        registerWindow(w);
    return false;
}

void Language::registerWindow(QWidget* window)
{
    if (!window)
        return;
    watchShownWindows();
    for (const auto& w : windows_)
        if (w->window() == window)
            return;
    auto texts = std::make_unique<WindowTexts>(window);
    applyWindow(*texts);
    windows_.push_back(std::move(texts));
    connect(window, &QObject::destroyed, this, [this](QObject* gone) {
        std::erase_if(windows_, [gone](const std::unique_ptr<WindowTexts>& w) {
            return !w->window() || w->window() == gone;
        });
    });
}

void Language::addCaptionHook(Captions kind, QObject* owner, std::function<void()> hook)
{
    hooks_.append(Hook{kind, owner, std::move(hook)});
}

QList<QWidget*> Language::windows() const
{
    QList<QWidget*> out;
    for (const auto& w : windows_)
        if (w->window())
            out.append(w->window());
    return out;
}

void Language::refresh_sgs()
{
    hooks_.removeIf([](const Hook& h) { return !h.owner; });
    refreshGridHeaders(windows());
    for (Captions kind : {Captions::Grids, Captions::Charts, Captions::Reports}) {
        // A copy: a hook may register further hooks.
        const QList<Hook> hooks = hooks_;
        for (const Hook& h : hooks)
            if (h.kind == kind && h.owner)
                h.fn();
    }
}

}  // namespace corvane
