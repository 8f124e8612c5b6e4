#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

// The library service's API root as a person, an option or a setting gives it. The
// root is an http:// or https:// URL whose path ends in "/api/" (a service behind a
// proxy may sit under a longer path). What can be completed is: a bare host
// ("https://library.example.org") or a path ending in "/api" gets "api/" or "/";
// anything else is refused with the reason, never used as it is.
struct AddressReading {
    std::optional<QUrl> root;
    QString problem;  // why the text is not an API root (when root is empty)
};
AddressReading readApiRoot(const QString& text);

// Where the address in use came from, first given wins.
enum class AddressSource { CommandLine, Environment, Stored, BuiltIn };

struct ChosenAddress {
    QUrl root;
    AddressSource source = AddressSource::BuiltIn;
};

// The first of the command-line option, the environment variable and the stored
// setting that is given (not empty), else the built-in root. A given text that is not
// an API root is the answer too: the refusal, naming where it came from.
std::variant<ChosenAddress, QString> chooseApiRoot(const std::optional<QString>& commandLine,
    const std::optional<QString>& environment, const std::optional<QString>& stored, const QUrl& builtIn);

// Whether the address's host is this machine (passwords sent in the clear to it stay here).
bool isLoopback(const QUrl& url);

// The authorities in a PEM file a library trusts for its own address, or why none
// could be read.
std::variant<QList<QSslCertificate>, QString> readAuthorities(const QString& path);
