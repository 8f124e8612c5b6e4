#pragma once

#include <QString>

class LendsChartModule;

// Finds and loads the chart module on the first ask, once for the program's run: from
// the build's module folder when the program runs from its build tree, else from the
// installation's (lib/…/silverbrook beside the program's bin folder). Nothing else is
// searched. When it cannot be loaded the reason is logged once and kept.
namespace LendsChartLoader {

// The loaded module, or null when there is none to load.
LendsChartModule* module();
// Why module() is null; empty when it is not.
QString failure();
// The module's file, where it is looked for.
QString modulePath();
// Looks in `folder` from the next ask on, as if nothing had been asked yet (tests).
void useFolder(const QString& folder);

}  // namespace LendsChartLoader
