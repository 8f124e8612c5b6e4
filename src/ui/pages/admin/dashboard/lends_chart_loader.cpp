/*
 * Makes one attempt to load the chart plugin and remembers its outcome in a function-local State.
 * The first module() call resolves modulePath(), loads the file and keeps either the interface
 * pointer or a failure text; later calls return what was kept without looking at the disk.
 * useFolder() replaces the whole State, so the next call tries again.
 */
#include "ui/pages/admin/dashboard/lends_chart_loader.h"

#include "ui/pages/admin/dashboard/lends_chart_module.h"
#include "ui/pages/admin/program_modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPluginLoader>

Q_LOGGING_CATEGORY(chartModuleLog, "silverbrook.chart")

namespace {

struct State {
    QString folder;
    bool asked = false;
    LendsChartModule* module = nullptr;
    QString failure;
};

State& state()
{
    static State s;
    return s;
}

}  // namespace

namespace LendsChartLoader {

QString modulePath()
{
    const QString folder = state().folder.isEmpty() ? programModuleFolder() : state().folder;
    return QDir(folder).filePath(QStringLiteral(SILVERBROOK_CHART_MODULE_FILE));
}

LendsChartModule* module()
{
    State& s = state();
    if (s.asked)
        return s.module;
    // Set before the attempt, so a failed load is remembered too: later calls return null with no
    // second try and no second warning.
    s.asked = true;
    const QString path = modulePath();
    if (!QFileInfo::exists(path)) {
        s.failure = QStringLiteral("there is no chart module at %1").arg(path);
    } else {
        // The module stays loaded for the rest of the run: its charts may be on screen.
        QPluginLoader loader(path);
        QObject* instance = loader.instance();
        // The cast gives null for a null instance as well as for a plugin with another interface,
        // so instance is tested first below to tell the two failures apart.
        s.module = qobject_cast<LendsChartModule*>(instance);
        if (!instance)
            s.failure = loader.errorString();
        else if (!s.module)
            s.failure = QStringLiteral("%1 is not the lends chart module").arg(path);
    }
    if (!s.module)
        qCWarning(chartModuleLog).noquote() << "The lends chart is drawn without Qt Charts:" << s.failure;
    return s.module;
}

QString failure()
{
    return state().failure;
}

void useFolder(const QString& folder)
{
    state() = State{.folder = folder};
}

}  // namespace LendsChartLoader
