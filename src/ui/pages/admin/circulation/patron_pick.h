#pragma once

#include "models/records.h"

#include <functional>
#include <optional>
#include <vector>

class QWidget;

// Asks which of several patrons a typed name or e-mail meant, in an in-window dialog
// (Enter or a double-click picks, Escape picks none). `done` gets the one chosen.
void pickPatron(QWidget* window, const std::vector<User>& candidates, const QString& typed,
    std::function<void(std::optional<User>)> done);
