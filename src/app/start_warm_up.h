#pragma once

#include <future>
#include <thread>

// Work every start does before the first screen can be drawn, taken off the UI thread
// to run beside what it is busy with anyway:
// - from before the application object is made (about 25 ms of connecting to the
//   display): fontconfig reading its configuration and font caches, about 8 ms that
//   the first text measured would otherwise wait for, then the application style
//   sheet built from its rules and colours (1 to 2 ms that making the window took);
// - from when it exists (while the window is made): the picture-format plugins
//   listed, the icon font registered, the fonts of the first text found and the title
//   bar's logo decoded, a few milliseconds each.
// Each step is one Qt or fontconfig would take on first use anyway; both are safe to
// take from any thread, and a use meanwhile on the UI thread waits for it or takes it
// itself.
//
// The second part uses the application object, so it must be over before that object
// goes, however soon the program leaves (--help, --version, a refused address): the
// owner waits for it (waitUntilDone) before the application object is destroyed.
class StartWarmUp {
public:
    StartWarmUp();  // starts the first part
    ~StartWarmUp();  // waits for all of it
    StartWarmUp(const StartWarmUp&) = delete;
    StartWarmUp& operator=(const StartWarmUp&) = delete;

    // The application object exists: the second part may start.
    void applicationMade();
    // Returns once all of it is over (at once if it already is); called before
    // applicationMade, the second part never starts.
    void waitUntilDone();

private:
    std::promise<bool> m_application;  // true: made; false: the program leaves first
    bool m_told = false;
    std::thread m_thread;
};
