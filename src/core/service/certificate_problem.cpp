/*
 * Reduces Qt's list of certificate errors to one cause and words it for a person. Each error is
 * first mapped to a cause, then one cause is picked for the whole list, and the message is built
 * around it.
 */
#include "core/service/certificate_problem.h"

namespace {

// Six Qt errors share one cause, since they all mean that the chain does not lead to a trusted
// authority. Errors not listed become Other.
CertificateCause causeOf(QSslError::SslError error)
{
    switch (error) {
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::CertificateUntrusted:
        return CertificateCause::UnknownIssuer;
    case QSslError::HostNameMismatch:
        return CertificateCause::NameMismatch;
    case QSslError::CertificateExpired:
        return CertificateCause::Expired;
    case QSslError::CertificateNotYetValid:
        return CertificateCause::NotYetValid;
    default:
        return CertificateCause::Other;
    }
}

}  // namespace

CertificateCause certificateCause(const QList<QSslError>& errors)
{
    // The first error that has a name; a chain can fail for several reasons at once
    // (a self-made authority's certificate for another name), and the issuer comes first.
    CertificateCause found = CertificateCause::Other;
    // The loop cannot stop at the first named cause, because an unknown issuer further on still
    // wins. Mismatch then self-signed gives UnknownIssuer; expired then mismatch gives Expired.
    for (const QSslError& error : errors) {
        const CertificateCause cause = causeOf(error.error());
        if (cause == CertificateCause::UnknownIssuer)
            return cause;
        // Only Other is replaced, so the first named cause stays. An empty list leaves Other.
        if (found == CertificateCause::Other)
            found = cause;
    }
    return found;
}

QString certificateProblem(const QList<QSslError>& errors, const QString& host)
{
    QString cause;
    // The switch has no default and covers each enumerator; a new cause needs its own case, or the
    // brackets in the message stay empty.
    switch (certificateCause(errors)) {
    case CertificateCause::UnknownIssuer:
        cause = QStringLiteral("unknown issuer: the certificate of %1 is not signed by an authority this desk trusts")
                    .arg(host);
        break;
    case CertificateCause::NameMismatch:
        cause = QStringLiteral("name mismatch: the certificate is not made out to %1").arg(host);
        break;
    case CertificateCause::Expired:
        cause = QStringLiteral("expired: the certificate of %1 is no longer valid").arg(host);
        break;
    case CertificateCause::NotYetValid:
        cause = QStringLiteral("not yet valid: the certificate of %1 starts later").arg(host);
        break;
    case CertificateCause::Other:
        cause = QStringLiteral("the certificate of %1 failed verification").arg(host);
        break;
    }
    QString text = QStringLiteral("Certificate refused (%1)").arg(cause);
    // An empty list has no first error to quote. The quoted text belongs to the first error in the
    // list, which need not be the one that decided the cause.
    if (!errors.isEmpty())
        text += QStringLiteral(". ") + errors.first().errorString();
    return text;
}
