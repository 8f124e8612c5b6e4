// Puts the pieces together: the data folder, and the routes of the API and of
// the stored cover files on an HTTP server.
#pragma once

#include "http_server.h"
#include "server_state.h"

namespace sb {

// Creates the folder layout and the schema; throws with a message for the
// user when the folder cannot be used.
void prepareDataFolder(const DataFolder& folder);

// Routes, error replies and the cover files.
void configureServer(HttpServer& server, ServerState& state);

}  // namespace sb
