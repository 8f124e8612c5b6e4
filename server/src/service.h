// Puts the pieces together: the data folder, and the routes of the API and of
// the stored cover files on an HTTP server.
#pragma once

#include "http_server.h"
#include "server_state.h"

namespace sb {

// Creates the folder layout and the schema (in the SQLite file of the folder, or in
// the PostgreSQL database at `postgres` when it is given); throws with a message
// for the user when the folder or the database cannot be used.
void prepareDataFolder(const DataFolder& folder, const std::string& postgres = {});

// Routes, error replies and the cover files.
void configureServer(HttpServer& server, ServerState& state);

}  // namespace sb
