#pragma once

#include "models/lend.h"
#include "ui/pages/admin/form/record_fields.h"

// The lend form's controls and the lend's fields they show: the start and return
// dates, the user, the book and whether it came back. A stored date that does not read
// shows nothing. The selects hold "3. Name" items; read back, the user and the book are
// their id and the name after the full stop, and "returned" is whether "Yes" was chosen.
const RecordFields<Lend>& lendFields();
