#pragma once

#include "models/json.h"

#include <string_view>

// The deepest nesting of lists and objects a JSON text may have. The service's
// deepest reply (a page of books, each with its categories and their books) is a
// dozen levels; anything far beyond that is a broken or hostile peer.
constexpr int maxJsonDepth = 64;
// The most values (of any kind, at any depth) and the most fields of one object. The
// largest reply asked for (a thousand records of a list) holds well under a tenth of
// the values; no record has more than a few dozen fields.
constexpr std::size_t maxJsonValues = 2'000'000;
constexpr std::size_t maxJsonObjectKeys = 1000;

// Parses JSON text received from outside, in time linear in its length. Throws
// Json::exception for text that is not JSON, and DecodeError for text past one of
// the limits above (the reading stops at the first value past them).
//
// The depth is bounded here, while parsing, and not in the record readers: the
// parser itself keeps its nesting on the heap and never overflows the stack, but
// everything done with the value afterwards walks it recursively (the record
// readers, copying a failed request's body into the exception, dump, ==). A bound
// checked only by the readers would leave those walks unbounded; a bound on the
// parsed value bounds them all.
Json parseJsonText(std::string_view text);
