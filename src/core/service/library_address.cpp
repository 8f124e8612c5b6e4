/*
 * Decides which API root the program talks to and reads the certificate authorities that go with
 * it. A text is completed or refused by one reader, and the choice between sources runs each given
 * text through that reader. Failures come back as messages for the caller to show, not as
 * exceptions.
 */
#include "core/service/library_address.h"

#include <QFile>
#include <QHostAddress>

AddressReading readApiRoot(const QString& text)
{
    // Spaces around a pasted address are dropped; what remains is also the text quoted in the
    // refusals.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {std::nullopt, QStringLiteral("No library address was given.")};
    QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {std::nullopt,
            QStringLiteral("\"%1\" is not a library address: it must start with http:// or https://.").arg(trimmed)};
    if (url.host().isEmpty())
        return {std::nullopt, QStringLiteral("\"%1\" is not a library address: it names no host.").arg(trimmed)};
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return {std::nullopt,
            QStringLiteral("\"%1\" is not a library address: it must not hold a user name, a query or a fragment.")
                .arg(trimmed)};
    QString path = url.path();
    if (path.isEmpty() || path == QLatin1String("/"))
        path = QStringLiteral("/api/");
    else if (path.endsWith(QLatin1String("/api")))
        path += QLatin1Char('/');
    if (!path.endsWith(QLatin1String("/api/")))
        return {std::nullopt,
            QStringLiteral("\"%1\" is not a library address: its path must end in /api/ (as in %2://%3/api/).")
                .arg(trimmed, scheme, url.authority())};
    url.setScheme(scheme);
    url.setPath(path);
    return {url, {}};
}

std::variant<ChosenAddress, QString> chooseApiRoot(const std::optional<QString>& commandLine,
    const std::optional<QString>& environment, const std::optional<QString>& stored, const QUrl& builtIn)
{
    // Array order is precedence. The entries hold references to the parameters, so the array must
    // not outlive this call.
    const struct {
        const std::optional<QString>& text;
        AddressSource source;
        const char* name;
    } given[] = {
        {commandLine, AddressSource::CommandLine, "--server"},
        {environment, AddressSource::Environment, "SILVERBROOK_SERVER"},
        {stored, AddressSource::Stored, "the stored library address"},
    };
    for (const auto& candidate : given) {
        // A blank text counts as not given, so an empty environment variable does not hide the
        // stored address.
        if (!candidate.text || candidate.text->trimmed().isEmpty())
            continue;
        const AddressReading reading = readApiRoot(*candidate.text);
        // A wrong text ends the search instead of falling through to the next source, so a
        // mistyped option never leads quietly to another library.
        if (!reading.root)
            return QStringLiteral("%1: %2").arg(QString::fromLatin1(candidate.name), reading.problem);
        return ChosenAddress{*reading.root, candidate.source};
    }
    // The built-in root is returned as it is, without passing through readApiRoot.
    return ChosenAddress{builtIn, AddressSource::BuiltIn};
}

bool isLoopback(const QUrl& url)
{
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::variant<QList<QSslCertificate>, QString> readAuthorities(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The certificate file %1 cannot be read: %2").arg(path, file.errorString());
    // A certificate file is small; a big one is not what was meant.
    constexpr qint64 largest = 1024 * 1024;
    // The size is checked before readAll, so a large file is not loaded; exactly 1048576 bytes
    // still passes.
    if (file.size() > largest)
        return QStringLiteral("The certificate file %1 is too large to be a certificate.").arg(path);
    const QList<QSslCertificate> found = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (found.isEmpty())
        return QStringLiteral("The certificate file %1 holds no PEM certificate.").arg(path);
    return found;
}
