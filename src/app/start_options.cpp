/*
 * Turns the command line, the environment and the stored settings into the ServiceSettings a run
 * starts with, or into a StartRefusal holding text to print and an exit code. The parser is set up
 * first, then help and version are answered before any stored setting is read, and after that come
 * the address, its CA file and the request deadline. The address has to be settled before the CA
 * file, because a stored CA file is taken up only if its own address has the chosen root.
 */
#include "app/start_options.h"

#include "core/service/library_address.h"
#include "database/library_address_setting.h"
#include "database/settings_file.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace {

// A variable that is set but empty gives an empty string, not nullopt, so chooseApiRoot can tell
// it from one that is absent.
std::optional<QString> environmentAddress()
{
    if (!qEnvironmentVariableIsSet("SILVERBROOK_SERVER"))
        return std::nullopt;
    return qEnvironmentVariable("SILVERBROOK_SERVER");
}

// The options Qt's window system takes from the command line (QGuiApplication reads
// them after the program's own): accepted here, and not shown in the help.
void acceptWindowSystemOptions(QCommandLineParser& parser)
{
    // The value name given below makes the parser consume the next argument; without it the
    // "offscreen" of "-platform offscreen" would be left over as a positional argument.
    const char* withValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
        "qwindowicon", "qwindowtitle", "display", "name", "title", "geometry", "style", "stylesheet", "session",
        "visual", "qmljsdebugger"};
    const char* bare[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
    for (const char* name : withValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : bare) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

}  // namespace

// The program's own name stays as the first entry: the parser skips it, and the help text takes
// its file name from it.
QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

std::variant<ServiceSettings, StartRefusal> readStartOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The desk client of a Silverbrook lending library."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption serverOption(QStringLiteral("server"),
        QStringLiteral("The library service's API root, e.g. https://library.example.org/api/ (else "
                       "SILVERBROOK_SERVER, else the address saved in the program, else %1).")
            .arg(ServiceSettings::defaults().baseUrl.toString()),
        QStringLiteral("URL"));
    const QCommandLineOption caFileOption(QStringLiteral("ca-file"),
        QStringLiteral("A PEM file with the authority the library's certificate is signed by, trusted for that "
                       "address only."),
        QStringLiteral("FILE"));
    parser.addOption(serverOption);
    parser.addOption(caFileOption);
    // "-platform offscreen" is one option, as Qt reads it, not eight letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    acceptWindowSystemOptions(parser);

    // parse() reports an unknown option or a missing value by returning false, where process()
    // would print and exit by itself. Wrong usage ends with code 2, while help and version end
    // with 0.
    if (!parser.parse(arguments))
        return StartRefusal{parser.errorText() + QStringLiteral("\nTry --help."), 2};
    // Checked before the version, so with both options given the help wins. Neither depends on the
    // saved address being usable.
    if (parser.isSet(helpOption)) {
        // Without an application object Qt cannot name the program itself.
        QString help = parser.helpText();
        help.replace(QLatin1String("<executable_name>"),
            arguments.isEmpty() ? QCoreApplication::applicationName() : QFileInfo(arguments.first()).fileName());
        return StartRefusal{help, 0};
    }
    if (parser.isSet(versionOption))
        return StartRefusal{
            // Both values are static and can be set without an application object, so the caller
            // sets them before this function runs.
            QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion(), 0};

    const StoredLibraryAddress stored = readStoredLibraryAddress();
    // nullopt means the option was not given; an empty value after --server still counts as given.
    const std::optional<QString> commandLine
        = parser.isSet(serverOption) ? std::optional(parser.value(serverOption)) : std::nullopt;
    ServiceSettings settings = ServiceSettings::defaults();
    // The four sources go in by rank, the built-in root last. A string in the answer is the reason
    // for refusing.
    const auto chosen = chooseApiRoot(commandLine, environmentAddress(), stored.address, settings.baseUrl);
    if (const auto* refusal = std::get_if<QString>(&chosen))
        return StartRefusal{*refusal, 2};
    const ChosenAddress& address = std::get<ChosenAddress>(chosen);
    settings.baseUrl = address.root;

    // The stored CA file belongs to the stored address, however that address is given.
    if (parser.isSet(caFileOption))
        settings.authoritiesFile = parser.value(caFileOption);
    else if (!stored.caFile.isEmpty() && readApiRoot(stored.address).root == address.root)
        settings.authoritiesFile = stored.caFile;
    // An unreadable CA file stops the start instead of going on without it. An empty --ca-file
    // value skips this block and also sets the stored file aside, since the option counts as set.
    if (!settings.authoritiesFile.isEmpty()) {
        auto authorities = readAuthorities(settings.authoritiesFile);
        if (const auto* problem = std::get_if<QString>(&authorities))
            return StartRefusal{*problem, 2};
        settings.authorities = std::get<QList<QSslCertificate>>(authorities);
    }
    // A request's overall deadline, in seconds (at least one minute): a setting for a
    // library whose service answers large pages slowly over a thin line.
    bool given = false;
    // `given` turns false when the entry is missing or is no whole number. So 90 gives a deadline
    // of 90 seconds, while 59 or "abc" leaves the default in place.
    const int deadline = openSettingsFile()->value(QStringLiteral("network/requestDeadlineSeconds")).toInt(&given);
    if (given && deadline >= 60)
        settings.requestDeadline = std::chrono::seconds(deadline);
    return settings;
}
