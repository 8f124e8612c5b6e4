/*
 * Defines the four message kinds and picks a kind's icon by comparing it with each of them.
 */
#include "ui/widgets/snackbar/content_type.h"

#include "ui/theme/theme.h"

const ContentType ContentType::failure{QStringLiteral("failure"), Theme::color::snackbarFailure};
const ContentType ContentType::success{QStringLiteral("success"), Theme::color::snackbarSuccess};
const ContentType ContentType::warning{QStringLiteral("warning"), Theme::color::snackbarWarning};
const ContentType ContentType::help{QStringLiteral("help"), Theme::color::snackbarHelp};

QString kindIconPath(const ContentType& kind)
{
    for (const ContentType* known :
        {&ContentType::failure, &ContentType::success, &ContentType::warning, &ContentType::help}) {
        // Name and colour must both match, so a known name with another colour falls through to
        // the failure icon.
        if (kind == *known)
            return QStringLiteral(":/lib/assets/snackbar/types/%1.svg").arg(known->message);
    }
    return QStringLiteral(":/lib/assets/snackbar/types/failure.svg");
}
