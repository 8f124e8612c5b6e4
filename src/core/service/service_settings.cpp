/*
 * Supplies the built-in settings and adds the library's own authorities to matching requests.
 */
#include "core/service/service_settings.h"

#include <QNetworkRequest>
#include <QSslConfiguration>

ServiceSettings ServiceSettings::defaults()
{
    ServiceSettings settings;
    settings.baseUrl = QUrl(QStringLiteral(SILVERBROOK_API_ROOT));
    return settings;
}

void ServiceSettings::applyTrust(QNetworkRequest& request) const
{
    if (authorities.isEmpty())
        return;
    const QUrl url = request.url();
    const auto origin = QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo;
    if (url.adjusted(origin) != baseUrl.adjusted(origin))
        return;
    QSslConfiguration configuration = request.sslConfiguration();
    configuration.addCaCertificates(authorities);
    request.setSslConfiguration(configuration);
}
