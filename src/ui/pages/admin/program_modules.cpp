/*
 * Picks the module folder by where the running executable sits.
 */
#include "ui/pages/admin/program_modules.h"

#include <QCoreApplication>
#include <QDir>

QString programModuleFolder()
{
    const QString program = QDir::cleanPath(QCoreApplication::applicationDirPath());
    const QString build = QDir::cleanPath(QStringLiteral(SILVERBROOK_BUILD_DIR));
    // The added slash keeps neighbours out: with /a/build, /a/build/bin matches and /a/build2 does
    // not.
    if (program == build || program.startsWith(build + QLatin1Char('/')))
        return QDir(build).filePath(QStringLiteral(SILVERBROOK_BUILD_MODULE_DIR));
    return QDir::cleanPath(QDir(program).filePath(QStringLiteral(SILVERBROOK_INSTALLED_MODULE_DIR)));
}
