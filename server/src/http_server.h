// Puts the pieces together: the data folder, the HTTP server's settings, its
// routes and the static cover files.
#pragma once

#include <httplib.h>

#include "server_state.h"

namespace sb {

// Creates the folder layout and the schema; throws with a message for the
// user when the folder cannot be used.
void prepareDataFolder(const DataFolder& folder);

// Socket and connection settings. Must run before binding: the listening
// socket is made then, and accepted sockets inherit its options.
// `tuned` false keeps cpp-httplib's defaults (Nagle, 5 requests per connection,
// compressed JSON): the benchmark's baseline, never for normal use.
void configureTransport(httplib::Server& server, bool tuned = true);

// cpp-httplib 0.11 listens with a backlog of 5: bursts of new connections
// overflow it and the kernel resets some of them. Call right after binding to
// raise the backlog on the socket configureTransport() saw being made.
void widenListenBacklog();

// Routes, error replies and the cover files.
void configureServer(httplib::Server& server, ServerState& state);

// Worker threads. A kept-alive connection holds its worker until it closes.
inline constexpr std::size_t workerThreads = 32;
// Largest request body; a cover may be 5 MiB plus the form's other fields.
inline constexpr std::size_t maxRequestBytes = 6u * 1024u * 1024u;
inline constexpr int listenBacklog = 1024;

}  // namespace sb
