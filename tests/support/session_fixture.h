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

// Gives the test a signed-in reader (token in memory only), for screens that act
// only for someone signed in.
inline void useSignedInReader()
{
    useEmptySessionStore();
    User reader;
    reader.id = 2;
    reader.name = QStringLiteral("Rita Reader");
    reader.email = QStringLiteral("rita@example.org");
    awaitTask(SharedKeyValue().setToken(QStringLiteral("reader-token")));
    awaitTask(SharedKeyValue().setUser(reader));
}
