#pragma once

#include <nlohmann/json.hpp>

// Keys keep the order in which they were written or received: bodies must go out
// in a fixed key order, and the first field of a validation error is the one the
// service listed first.
using Json = nlohmann::ordered_json;
