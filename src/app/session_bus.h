#pragma once

// Where no session bus is announced, D-Bus starts one of its own for the first
// process that asks (Qt's accessibility bridge, the keyring), and that daemon keeps
// running after the program has exited. Call before the application object exists:
// it points D-Bus at the desktop's bus in the runtime folder when there is one, and
// otherwise tells it there is none, so nothing is started behind the user's back.
// Without a bus the keyring is unavailable and the token is kept for the run only.
void useOnlyAnExistingSessionBus();
