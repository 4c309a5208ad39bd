#pragma once
// The main window's four alarm sounds (`waves`), played without waiting.
// The sounds are short tones made once into temporary WAV files; a sound
// that cannot be played for want of an audio device is skipped silently.
// The player is the sound module next to the program (Qt Multimedia with
// its audio libraries), loaded when the first sound plays instead of at
// every start. A module that cannot be loaded is said once in the status
// log: the alarms then stay silent, and the dispatcher must know it.
#include <QObject>
#include <QString>
#include <QTemporaryFile>

#include "data/log_sink.h"

#include <array>
#include <memory>

namespace corvane {

class LampSounds : public QObject {
    Q_OBJECT
public:
    static constexpr int kCount = 4;

    // modulePath: the sound module (default: defaultModulePath()); log:
    // where a module that cannot be loaded is said.
    explicit LampSounds(QObject* parent = nullptr, QString modulePath = defaultModulePath(), LogSink log = {});
    ~LampSounds() override;

    void play(int index);

    // Whether sound `index` has its player (it has been played once and the
    // module made one).
    bool hasPlayer(int index) const;

    // The sound module beside the program's executable.
    static QString defaultModulePath();

    // The bytes of sound `index` as a 16-bit mono PCM WAV file.
    static QByteArray waveBytes(int index);

private:
    std::array<std::unique_ptr<QTemporaryFile>, kCount> files_;
    QString modulePath_;
    LogSink log_;
    bool moduleMissingSaid_ = false;
    std::array<QObject*, kCount> effects_{};
};

}  // namespace corvane
