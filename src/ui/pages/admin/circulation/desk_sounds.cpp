/*
 * Plays the desk's sounds through a player that is made on first use. The public play methods all
 * go to play, which returns at once when sounds are off and otherwise asks haveDevice; that loads
 * the module, makes the player and remembers the answer.
 */
#include "ui/pages/admin/circulation/desk_sounds.h"

#include "database/desk_sound_setting.h"
#include "ui/pages/admin/circulation/desk_sound_player.h"
#include "ui/pages/admin/program_modules.h"

#include <QDir>
#include <QLibrary>

namespace {

// The module, loaded once for the run (it stays loaded); null with a warning in the
// log when it cannot be found or read, which is an installation fault.
MakeDeskSoundPlayer loadPlayerModule()
{
    // A function static is set once, so a failed load is remembered as null and the warning is
    // logged a single time.
    static const MakeDeskSoundPlayer make = [] {
        QLibrary module(QDir(programModuleFolder()).filePath(QStringLiteral(SILVERBROOK_DESK_SOUND_MODULE)));
        if (auto entry = reinterpret_cast<MakeDeskSoundPlayer>(module.resolve(SILVERBROOK_DESK_SOUND_PLAYER_ENTRY)))
            return entry;
        qWarning("The desk sounds cannot play: their module was not loaded (%s)", qPrintable(module.errorString()));
        return MakeDeskSoundPlayer{};
    }();
    return make;
}

}  // namespace

DeskSounds::DeskSounds(QObject* parent)
    : QObject(parent)
    , m_on(readDeskSoundsOn())
{
}

// Defined here because the unique_ptr needs the full DeskSoundPlayer type to delete it, and the
// header only declares that class.
DeskSounds::~DeskSounds() = default;

void DeskSounds::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    storeDeskSoundsOn(on);
}

void DeskSounds::playResult()
{
    play("qrc:/lib/assets/sounds/desk-success.wav");
}

void DeskSounds::playRefusal()
{
    play("qrc:/lib/assets/sounds/desk-refusal.wav");
}

void DeskSounds::playHoldReady()
{
    play("qrc:/lib/assets/sounds/desk-success.wav", 2);
}

bool DeskSounds::haveDevice()
{
    // m_device goes from -1 to 0 or 1 at the first sound and keeps that value for this object's
    // life.
    if (m_device < 0) {
        const MakeDeskSoundPlayer make = loadPlayerModule();
        m_player.reset(make ? make() : nullptr);
        m_device = m_player && m_player->haveDevice() ? 1 : 0;
    }
    return m_device == 1;
}

void DeskSounds::play(const char* resource, int times)
{
    if (!m_on || !haveDevice())
        return;
    // m_player cannot be null here, as haveDevice is true only when a player was made.
    m_player->play(QString::fromLatin1(resource), times);
}
