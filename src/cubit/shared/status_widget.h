#pragma once

// The loading status carried by the reader list states; screens read it to choose
// what to draw, the holders set it.
enum class StatusWidget { INITIAL, LOAD, LOADMORE, SUCCESS, FAILURE };
