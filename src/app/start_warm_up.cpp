#include "app/start_warm_up.h"

#include "ui/theme/theme.h"
#include "ui/widgets/support/material_icons.h"
#include "ui/widgets/titlebar/bar_logo.h"

#include <QFontMetrics>
#include <QImageReader>
#include <fontconfig/fontconfig.h>

StartWarmUp::StartWarmUp()
    : m_thread([made = m_application.get_future()]() mutable {
        FcInit();
        Theme::style::application();
        if (!made.get())
            return;
        QImageReader::supportedImageFormats();
        prepareIconFont();
        BarLogo::prepare();
        // The first text measured loads the fonts it needs. Each thread keeps its own
        // font engines, but matching a family to its files and listing its fallbacks
        // is kept for the whole program: done here, the UI thread's first line of
        // text (the title bar's account label) takes 1.5 ms rather than 2.8.
        QFontMetrics(Theme::applicationFont()).horizontalAdvance(QStringLiteral("Account"));
        QFontMetrics(materialIconFont(Theme::font::searchIcon)).horizontalAdvance(QChar(MaterialIcon::search));
    })
{
}

StartWarmUp::~StartWarmUp()
{
    waitUntilDone();
}

void StartWarmUp::waitUntilDone()
{
    if (!m_told) {  // no application object is coming: only the first part runs
        m_told = true;
        m_application.set_value(false);
    }
    if (m_thread.joinable())
        m_thread.join();
}

void StartWarmUp::applicationMade()
{
    if (m_told)
        return;
    m_told = true;
    m_application.set_value(true);
}
