#pragma once

#include "core/form/form_control.h"

#include <QString>

// The message a field shows for its control: only while the control is invalid
// and touched, for the first error recorded. Messages are composed from the
// field's title; a key without a message is shown bare.
QString validationMessage(const FormControl& control, const QString& title);

// The message for one error under a field title.
QString validationMessage(const FormError& error, const QString& title);
