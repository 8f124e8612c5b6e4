#pragma once

#include "ui/pages/admin/form/admin_form_screen.h"

#include <QCoroTask>
#include <utility>
#include <variant>

// A form screen and its administration holder. The holder is shared by every visit
// of the kind's screens, so a screen does not listen to whatever it publishes: it
// reacts only to the outcome of the operations it started itself, and only while it
// is still there (an Edit left for an Add must not fill the Add form, a save that
// ends after the screen went must not move to the list).

// Loads the record an edit screen was opened for and hands it to `fill`; a failure
// leaves the fields empty and offers to try again.
template <class Cubit, class Key, class Fill>
void loadRecord(AdminFormScreen* screen, Cubit& holder, Key key, Fill fill, bool withOverlay)
{
    using States = typename Cubit::States;
    screen->startLoading(withOverlay);
    auto loading = holder.show(std::move(key));
    screen->calls().run(
        screen, std::move(loading),
        [screen, fill](const typename Cubit::State& outcome) {
            if (const auto* loaded = std::get_if<typename States::Loaded>(&outcome)) {
                fill(loaded->record);
                screen->finishLoading();
            } else if (const auto* failure = std::get_if<typename States::Failure>(&outcome)) {
                screen->failLoading(failure->message);
            } else {
                screen->abandonRequest();
            }
        },
        [](const QString&) {});
}

// Sends a store or update the screen started: a success ends the form, a failure
// shows its card and leaves the form as it is.
template <class Cubit> void saveRecord(AdminFormScreen* screen, QCoro::Task<typename Cubit::State> saving)
{
    using States = typename Cubit::States;
    screen->calls().run(
        screen, std::move(saving),
        [screen](const typename Cubit::State& outcome) {
            if (std::holds_alternative<typename States::Success>(outcome))
                screen->finishSaved();
            else if (const auto* failure = std::get_if<typename States::Failure>(&outcome))
                screen->showFailure(failure->message);
            else
                screen->abandonRequest();
        },
        [](const QString&) {});
}
