#pragma once

// The loading status carried by the reader list states. Holders use it, so this
// header stays free of widgets.
enum class StatusWidget { INITIAL, LOAD, LOADMORE, SUCCESS, FAILURE };
