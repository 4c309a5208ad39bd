// The one entry of the sound module: a sound effect of a WAV file, handed
// out as a plain QObject whose play() slot the caller invokes by name, so
// that the program itself needs no Qt Multimedia header or library.
#include <QObject>
#include <QSoundEffect>
#include <QString>
#include <QUrl>

extern "C" __attribute__((visibility("default"))) QObject* corvane_sound_effect(const QString& wavFile,
                                                                                 QObject* parent)
{
    auto* effect = new QSoundEffect(parent);
    effect->setSource(QUrl::fromLocalFile(wavFile));
    return effect;
}
