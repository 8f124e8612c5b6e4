#pragma once

#include "core/service/service_settings.h"

#include <QStringList>
#include <variant>

// The program's command line: --server URL and --ca-file FILE, --help, --version.
// The library address comes from --server, else the environment's SILVERBROOK_SERVER,
// else the stored setting, else the built-in root. A CA file comes with the address it
// is given for: --ca-file for any, the stored one with the stored address only (also
// when that address comes through --server or the environment).
// The settings file's network/requestDeadlineSeconds (60 or more) replaces the
// built-in five minutes a request may take in all.
struct StartRefusal {
    QString text;  // what to print: the help, the version, or why the program cannot start
    int exitCode = 0;
};

// Needs no application object (so no display): the program reads its options first.
std::variant<ServiceSettings, StartRefusal> readStartOptions(const QStringList& arguments);

// The command line as the program was given it.
QStringList argumentsOf(int argc, char* argv[]);
