#pragma once

#include "cubit/circulation/desk_line.h"

#include <QString>

// How one desk result reads in the session list: what happened first (so the line
// never depends on its colour), then the title, the patron and the due date, or
// "returned", or the refusal's reason.
QString deskLineText(const DeskLine& line);
// The mode as the desk shows it: "Check out".
QString deskModeName(DeskMode mode);
// The desk's banner for a check-in that set the copy aside for a hold: whose hold,
// what to put on the hold shelf and until when it is kept.
QString holdReadyText(const Hold& hold, const QString& title);
