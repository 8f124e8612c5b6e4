#include "ui/widgets/snackbar/content_type.h"

const ContentType ContentType::failure{QStringLiteral("failure"), 0xFFC72C41};
const ContentType ContentType::success{QStringLiteral("success"), 0xFF2D6A4F};
const ContentType ContentType::warning{QStringLiteral("warning"), 0xFFFCA652};
const ContentType ContentType::help{QStringLiteral("help"), 0xFF3282B8};

QString kindIconPath(const ContentType& kind)
{
    for (const ContentType* known : {&ContentType::failure, &ContentType::success,
                                     &ContentType::warning, &ContentType::help}) {
        if (kind == *known)
            return QStringLiteral(":/lib/assets/snackbar/types/%1.svg").arg(known->message);
    }
    return QStringLiteral(":/lib/assets/snackbar/types/failure.svg");
}
