#include "routes/route_transitions.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

namespace RouteTransitions {

namespace {
constexpr int fadeMs = 200;
constexpr int slideMs = 300;
}  // namespace

void fadeIn(QWidget* screen, std::function<void()> done)
{
    auto* effect = new QGraphicsOpacityEffect(screen);
    effect->setOpacity(0);
    screen->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(fadeMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // The effect renders the whole screen off-screen; drop it once the fade is over.
    QObject::connect(animation, &QPropertyAnimation::finished, screen, [screen, done = std::move(done)] {
        screen->setGraphicsEffect(nullptr);  // deletes the animation too: nothing may follow it here but `done`
        if (done)
            done();
    });
    animation->start();
}

void slideDown(QWidget* screen, std::function<void()> done)
{
    auto* animation = new QPropertyAnimation(screen, "pos", screen);
    animation->setDuration(slideMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(QPoint(screen->x(), screen->y() - screen->height()));
    animation->setEndValue(screen->pos());
    if (done)
        QObject::connect(animation, &QPropertyAnimation::finished, screen, std::move(done));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace RouteTransitions
