#pragma once

#include "database/memory_secret_backend.h"
#include "database/shared_key_value.h"
#include "task_helpers.h"

// Gives the test an empty session store whose token lives in memory only.
inline void useEmptySessionStore()
{
    SharedKeyValue::useSecretBackend(std::make_shared<MemorySecretBackend>());
    awaitTask(SharedKeyValue().deleteToken());
}
