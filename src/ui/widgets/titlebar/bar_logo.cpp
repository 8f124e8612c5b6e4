#include "ui/widgets/titlebar/bar_logo.h"

// The pictures are in a static library: registered by hand, outside any namespace.
// Registering twice (the window registers them too) is harmless.
static QImage bundledPicture(const QString& path)
{
    Q_INIT_RESOURCE(assets);
    return QImage(path);
}

const QImage& BarLogo::picture(bool highDensity)
{
    // Function-local statics: a use on the UI thread while the start-up thread is
    // decoding waits for it instead of decoding again.
    if (highDensity) {
        static const QImage large = bundledPicture(QStringLiteral(":/lib/assets/logo/logo-white-60.png"));
        return large;
    }
    static const QImage small = bundledPicture(QStringLiteral(":/lib/assets/logo/logo-white-30.png"));
    return small;
}

void BarLogo::prepare()
{
    picture(false);
    picture(true);
}
