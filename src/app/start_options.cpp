/*
 * Turns the command line, the environment and the stored settings into the ServiceSettings the
 * program starts with, or into a StartRefusal holding a text and an exit code. The steps run in
 * order and the first refusal ends them: parsing, help and version, choice of address, certificate
 * authorities, request deadline. Nothing is printed here; that is left to the caller.
 */
#include "app/start_options.h"

#include "core/service/library_address.h"
#include "database/library_address_setting.h"
#include "database/settings_file.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// A variable that is set but empty gives an empty string, not std::nullopt, so chooseApiRoot can
// tell the two apart.
std::optional<QString> environmentAddress()
{
    if (!qEnvironmentVariableIsSet("SILVERBROOK_SERVER"))
        return std::nullopt;
    return qEnvironmentVariable("SILVERBROOK_SERVER");
}

}  // namespace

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

    // parse() reports a bad command line through its result, where process() would print and exit
    // by itself. An unknown option is refused with code 2 even when --help is also given.
    if (!parser.parse(arguments))
        return StartRefusal{parser.errorText() + QStringLiteral("\nTry --help."), 2};
    // Help and version are answered before any address is looked at, so a bad stored address
    // cannot block them. They end with code 0.
    if (parser.isSet(helpOption))
        return StartRefusal{parser.helpText(), 0};
    if (parser.isSet(versionOption))
        return StartRefusal{
            QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion(), 0};

    const StoredLibraryAddress stored = readStoredLibraryAddress();
    const std::optional<QString> commandLine
        = parser.isSet(serverOption) ? std::optional(parser.value(serverOption)) : std::nullopt;
    ServiceSettings settings = ServiceSettings::defaults();
    const auto chosen = chooseApiRoot(commandLine, environmentAddress(), stored.address, settings.baseUrl);
    if (const auto* refusal = std::get_if<QString>(&chosen))
        return StartRefusal{*refusal, 2};
    const ChosenAddress& address = std::get<ChosenAddress>(chosen);
    settings.baseUrl = address.root;

    // The stored CA file is used only when the stored address was the one chosen; with an address
    // from elsewhere it is left out.
    if (parser.isSet(caFileOption))
        settings.authoritiesFile = parser.value(caFileOption);
    else if (address.source == AddressSource::Stored)
        settings.authoritiesFile = stored.caFile;
    // The file is read at start, so one that cannot be used stops the program here with code 2
    // instead of failing at the first request.
    if (!settings.authoritiesFile.isEmpty()) {
        auto authorities = readAuthorities(settings.authoritiesFile);
        if (const auto* problem = std::get_if<QString>(&authorities))
            return StartRefusal{*problem, 2};
        settings.authorities = std::get<QList<QSslCertificate>>(authorities);
    }
    // A request's overall deadline, in seconds (at least one minute): a setting for a
    // library whose service answers large pages slowly over a thin line.
    bool given = false;
    // A missing or non-numeric entry leaves given false and the default deadline in place. So does
    // a number below 60: 59 is ignored, 90 gives 90 seconds.
    const int deadline = openSettingsFile()->value(QStringLiteral("network/requestDeadlineSeconds")).toInt(&given);
    if (given && deadline >= 60)
        settings.requestDeadline = std::chrono::seconds(deadline);
    return settings;
}
