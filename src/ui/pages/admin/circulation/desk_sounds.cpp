#include "ui/pages/admin/circulation/desk_sounds.h"

#include "database/desk_sound_setting.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

DeskSounds::DeskSounds(QObject* parent)
    : QObject(parent)
    , m_on(readDeskSoundsOn())
{
}

void DeskSounds::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    storeDeskSoundsOn(on);
}

void DeskSounds::playResult()
{
    play(m_result, "qrc:/lib/assets/sounds/desk-success.wav");
}

void DeskSounds::playRefusal()
{
    play(m_refusal, "qrc:/lib/assets/sounds/desk-refusal.wav");
}

void DeskSounds::playHoldReady()
{
    play(m_holdReady, "qrc:/lib/assets/sounds/desk-success.wav", 2);
}

bool DeskSounds::haveDevice()
{
    if (m_device < 0)
        m_device = QMediaDevices::audioOutputs().isEmpty() ? 0 : 1;
    return m_device == 1;
}

void DeskSounds::play(QSoundEffect*& effect, const char* resource, int times)
{
    if (!m_on || !haveDevice())
        return;
    if (!effect) {
        effect = new QSoundEffect(this);
        effect->setSource(QUrl(QString::fromLatin1(resource)));
        effect->setLoopCount(times);
    }
    effect->stop();  // a scan right after the last one starts its sound afresh
    effect->play();
}
