#pragma once

#include "models/user.h"
#include "ui/pages/admin/form/record_fields.h"

// The user form's controls and the user's fields they show: name, e-mail, address,
// role and card number. The role select holds a "2. Name" item (the name capitalised);
// read back, the role is its id and the name after the full stop. A blank card number
// is no number. The password and its confirmation are not fields of the record (they
// travel beside it) and are not among them.
const RecordFields<User>& userFields();
