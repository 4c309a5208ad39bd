#pragma once
// The main window's four alarm sounds (`waves`), played without waiting.
// The sounds are short tones made once into temporary WAV files; a sound
// that cannot be played (no audio device, no sound module) is skipped
// silently. The player is the sound module next to the program (Qt
// Multimedia with its audio libraries), loaded when the first sound plays
// instead of at every start.
#include <QObject>
#include <QString>
#include <QTemporaryFile>

#include <array>
#include <memory>

namespace corvane {

class LampSounds : public QObject {
    Q_OBJECT
public:
    static constexpr int kCount = 4;

    // modulePath: the sound module (default: defaultModulePath()).
    explicit LampSounds(QObject* parent = nullptr, QString modulePath = defaultModulePath());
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
    std::array<QObject*, kCount> effects_{};
};

}  // namespace corvane
