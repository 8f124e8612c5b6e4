#pragma once

#include <QString>

// What plays the desk's sounds. It lives in a module of its own, loaded when the first
// sound is played (`DeskSounds`): Qt Multimedia and the audio libraries it brings
// (about 1.4 MB resident, a dozen libraries) are not loaded at every start, only at
// a desk that plays sounds.
class DeskSoundPlayer {
public:
    virtual ~DeskSoundPlayer() = default;
    // Whether the machine has a sound output at all; asked once.
    virtual bool haveDevice() = 0;
    // Plays `resource` (a "qrc:" address) `times` times, from the start if it plays.
    virtual void play(const QString& resource, int times) = 0;
};

// The module's one entry point, looked up by this name.
#define SILVERBROOK_DESK_SOUND_PLAYER_ENTRY "silverbrookMakeDeskSoundPlayer"
using MakeDeskSoundPlayer = DeskSoundPlayer* (*)();
