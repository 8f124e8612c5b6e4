#pragma once

#include <QString>

// The folder of the modules the program loads when a screen first needs them (the
// dashboard's chart, the desk's sounds): the build tree's while the program runs from
// inside the tree it was built in (tests, benches), else the one installed beside it.
QString programModuleFolder();
