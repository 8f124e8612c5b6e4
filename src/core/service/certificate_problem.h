#pragma once

#include <QList>
#include <QSslError>
#include <QString>

// Why a library's certificate was refused, named the way a person setting up a desk
// can act on it.
enum class CertificateCause { UnknownIssuer, NameMismatch, Expired, NotYetValid, Other };

CertificateCause certificateCause(const QList<QSslError>& errors);

// The message for a refused certificate: the cause in words, then Qt's own text.
QString certificateProblem(const QList<QSslError>& errors, const QString& host);
