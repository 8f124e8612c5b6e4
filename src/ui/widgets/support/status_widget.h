#pragma once

// Loading status carried by the reader list states. Deliberately free of any widget
// header: the state holders include it.
enum class StatusWidget { INITIAL, LOAD, LOADMORE, SUCCESS, FAILURE };
