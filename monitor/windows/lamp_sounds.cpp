/*
 * Makes short tones as WAV data and plays them through effects obtained from a library loaded at
 * run time. The first play of a sound writes its temporary file, resolves the library's entry and
 * stores the effect; later plays only start it again. A failure before that point stores nothing,
 * so the next play tries from the beginning.
 */
#include "monitor/windows/lamp_sounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QMetaObject>
#include <QtEndian>
#include <QtMath>

namespace corvane {
namespace {

constexpr int kRate = 22050;

// The module's entry: a sound effect of a WAV file, with a play() slot.
using MakeEffect = QObject* (*)(const QString& wavFile, QObject* parent);
constexpr char kMakeEffect[] = "corvane_sound_effect";

struct Tone {
    double hz;
    double seconds;
};

// The notes of each sound; a note of 0 Hz is a pause.
QVector<Tone> notes(int index)
{
    switch (index) {
    case 0: return {{880, 0.15}};
    case 1: return {{988, 0.18}, {0, 0.05}, {740, 0.18}, {0, 0.05}, {988, 0.18}};  // alarm
    case 2: return {{660, 0.12}, {0, 0.06}, {660, 0.12}, {0, 0.06}, {880, 0.25}};  // missed point
    default: return {{523, 0.2}, {659, 0.2}};
    }
}

void putLe32(QByteArray& b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

void putLe16(QByteArray& b, quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

}  // namespace

QByteArray LampSounds::waveBytes(int index)
{
    QByteArray pcm;
    for (const Tone& t : notes(index)) {
        // The count is cut to whole samples: 0.15 s at 22050 per second is 3307.5 and becomes
        // 3307.
        const int samples = int(t.seconds * kRate);
        for (int i = 0; i < samples; ++i) {
            // The volume rises over the first 200 samples of a note and falls over the last 200,
            // because a sudden start or stop is heard as a click.
            const double fade = std::min(1.0, std::min(i, samples - i) / 200.0);
            const double v = t.hz > 0 ? std::sin(2 * M_PI * t.hz * i / kRate) * 0.4 * fade : 0.0;
            // The peak is 0.4 of full scale, about 13106, so it fits 16 bits; the cast to quint16
            // keeps the bit pattern of negative samples.
            putLe16(pcm, quint16(qint16(v * 32767)));
        }
    }
    QByteArray wav("RIFF");
    // The size field counts what follows it: 4 bytes for WAVE, 24 for the format chunk and 8 for
    // the data header make 36, plus the samples.
    putLe32(wav, quint32(36 + pcm.size()));
    wav += "WAVEfmt ";
    putLe32(wav, 16);
    putLe16(wav, 1);  // PCM
    putLe16(wav, 1);  // mono
    putLe32(wav, kRate);
    // Bytes per second, at two bytes per mono sample; the next two fields are the bytes per sample
    // frame and the bits per sample.
    putLe32(wav, kRate * 2);
    putLe16(wav, 2);
    putLe16(wav, 16);
    wav += "data";
    putLe32(wav, quint32(pcm.size()));
    return wav + pcm;
}

LampSounds::LampSounds(QObject* parent, QString modulePath, LogSink log)
    : QObject(parent), modulePath_(std::move(modulePath)), log_(std::move(log))
{
}

LampSounds::~LampSounds() = default;

QString LampSounds::defaultModulePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libcorvane_sound.so");
}

bool LampSounds::hasPlayer(int index) const
{
    return index >= 0 && index < kCount && effects_[size_t(index)];
}

void LampSounds::play(int index)
{
    if (index < 0 || index >= kCount)
        return;
    if (!effects_[size_t(index)]) {
        auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/corvane-sound-XXXXXX.wav"));
        // The flush puts the bytes on disk before the module is given the file by name.
        if (!file->open() || file->write(waveBytes(index)) < 0 || !file->flush())
            return;
        // The module stays loaded once loaded (its effects live on).
        QLibrary module(modulePath_);
        const auto make = reinterpret_cast<MakeEffect>(module.resolve(kMakeEffect));
        if (!make) {
            // The flag limits the message to one per object, although later plays still try to
            // load the module.
            if (!moduleMissingSaid_) {
                moduleMissingSaid_ = true;
                logLine(log_, QStringLiteral("Звуковые сигналы тревоги отключены: не загружен модуль звука (%1)")
                                  .arg(module.errorString()));
            }
            return;
        }
        // The effect gets this object as parent, so the array may hold plain pointers.
        QObject* effect = make(file->fileName(), this);
        if (!effect)
            return;
        // The file is kept beside its effect because a QTemporaryFile removes itself from disk
        // when destroyed.
        files_[size_t(index)] = std::move(file);
        effects_[size_t(index)] = effect;
    }
    // The slot is called by name, so this code needs no header or link dependency on the effect's
    // class.
    QMetaObject::invokeMethod(effects_[size_t(index)], "play");
}

}  // namespace corvane
