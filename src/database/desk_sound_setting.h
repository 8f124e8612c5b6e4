#pragma once

// Whether the circulation desk sounds its results, kept for the next runs (on unless
// turned off).
bool readDeskSoundsOn();
void storeDeskSoundsOn(bool on);
