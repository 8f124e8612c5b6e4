#pragma once

#include <QObject>
#include <memory>

class DeskSoundPlayer;

// The desk's two sounds: one for a result, another for a refusal, so staff hear a
// refusal without looking up. Off by the desk's setting. The sound device is looked
// for only when a sound is first played (the player's module is loaded then); a
// machine without one plays nothing and says nothing.
class DeskSounds : public QObject {
    Q_OBJECT
public:
    explicit DeskSounds(QObject* parent = nullptr);
    ~DeskSounds() override;

    bool isOn() const { return m_on; }
    // Kept for the next runs too.
    void setOn(bool on);

    void playResult();
    void playRefusal();
    // A check-in that set the copy aside for a hold: the result's sound twice, so it is
    // told from a plain return and from a refusal without looking up.
    void playHoldReady();

private:
    void play(const char* resource, int times = 1);
    bool haveDevice();

    bool m_on;
    int m_device = -1;  // unknown, none, present
    std::unique_ptr<DeskSoundPlayer> m_player;
};
