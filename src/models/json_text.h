#pragma once

#include "models/json.h"

#include <string_view>

// The deepest nesting of lists and objects a JSON text may have. The service's
// deepest reply (a page of books, each with its categories and their books) is a
// dozen levels; anything far beyond that is a broken or hostile peer.
constexpr int maxJsonDepth = 64;

// Parses JSON text received from outside. Throws Json::exception for text that is
// not JSON, and DecodeError for text nested deeper than maxJsonDepth.
//
// The depth is bounded here, while parsing, and not in the record readers: the
// parser itself keeps its nesting on the heap and never overflows the stack, but
// everything done with the value afterwards walks it recursively (the record
// readers, copying a failed request's body into the exception, dump, ==). A bound
// checked only by the readers would leave those walks unbounded; a bound on the
// parsed value bounds them all.
Json parseJsonText(std::string_view text);
