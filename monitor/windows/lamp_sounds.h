#pragma once
// The main window's four alarm sounds (`waves`), played without waiting.
// The sounds are short tones made once into temporary WAV files; a sound
// that cannot be played (no audio device) is skipped silently.
#include <QObject>
#include <QTemporaryFile>

#include <array>
#include <memory>

class QSoundEffect;

namespace corvane {

class LampSounds : public QObject {
    Q_OBJECT
public:
    static constexpr int kCount = 4;

    explicit LampSounds(QObject* parent = nullptr);
    ~LampSounds() override;

    void play(int index);

    // The bytes of sound `index` as a 16-bit mono PCM WAV file.
    static QByteArray waveBytes(int index);

private:
    std::array<std::unique_ptr<QTemporaryFile>, kCount> files_;
    std::array<QSoundEffect*, kCount> effects_{};
};

}  // namespace corvane
