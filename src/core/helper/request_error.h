#pragma once

#include "core/service/failures.h"

#include <QString>

// The one text the user sees for a failed request.
QString RequestErrorMessage(const FailedRequest& failure);
