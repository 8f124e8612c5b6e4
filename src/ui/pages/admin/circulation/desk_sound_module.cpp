// The desk sounds' module: the only code of the client that uses Qt Multimedia.
#include "ui/pages/admin/circulation/desk_sound_player.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <map>
#include <memory>

namespace {

class MultimediaSoundPlayer : public DeskSoundPlayer {
public:
    bool haveDevice() override { return !QMediaDevices::audioOutputs().isEmpty(); }

    void play(const QString& resource, int times) override
    {
        const auto key = std::make_pair(resource, times);
        std::unique_ptr<QSoundEffect>& effect = m_effects[key];
        if (!effect) {
            effect = std::make_unique<QSoundEffect>();
            effect->setSource(QUrl(resource));
            effect->setLoopCount(times);
        }
        effect->stop();  // a scan right after the last one starts its sound afresh
        effect->play();
    }

private:
    std::map<std::pair<QString, int>, std::unique_ptr<QSoundEffect>> m_effects;
};

}  // namespace

extern "C" Q_DECL_EXPORT DeskSoundPlayer* silverbrookMakeDeskSoundPlayer()
{
    return new MultimediaSoundPlayer;
}
