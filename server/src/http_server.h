// Puts the pieces together: the data folder, the HTTP server's settings, its
// routes and the static cover files.
#pragma once

#include <httplib.h>

#include "server_state.h"

namespace sb {

// Creates the folder layout and the schema; throws with a message for the
// user when the folder cannot be used.
void prepareDataFolder(const DataFolder& folder);

void configureServer(httplib::Server& server, ServerState& state);

// Worker threads. A kept-alive connection holds its worker until it closes.
inline constexpr std::size_t kWorkerThreads = 32;
// Largest request body; a cover may be 5 MiB plus the form's other fields.
inline constexpr std::size_t kMaxRequestBytes = 6u * 1024u * 1024u;

}  // namespace sb
