#include "app/start_warm_up.h"

#include "ui/theme/theme.h"
#include "ui/widgets/support/material_icons.h"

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
