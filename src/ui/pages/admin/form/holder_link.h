#pragma once

#include "ui/pages/admin/form/admin_form_screen.h"

#include <QObject>
#include <functional>
#include <variant>

// Ties a form screen to its administration holder: from now on (the state held
// before is ignored) a Failure shows the failure card, a Success ends the form, and
// a Loaded record goes to onLoaded (edit screens fill their fields).
template <class Cubit>
void followHolder(
    AdminFormScreen* screen, Cubit& holder, std::function<void(const typename Cubit::Record&)> onLoaded = {})
{
    using States = typename Cubit::States;
    QObject::connect(&holder, &CubitBase::stateChanged, screen, [screen, &holder, onLoaded] {
        const auto& state = holder.state();
        if (const auto* failure = std::get_if<typename States::Failure>(&state))
            screen->showFailure(failure->message);
        else if (std::holds_alternative<typename States::Success>(state))
            screen->finishSaved();
        else if (const auto* loaded = std::get_if<typename States::Loaded>(&state); loaded && onLoaded)
            onLoaded(loaded->record);
    });
}
