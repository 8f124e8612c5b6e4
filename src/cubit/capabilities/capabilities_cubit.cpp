/*
 * Asks the library what it offers and publishes asking, then known or failed; a failure leaves
 * ensureKnown free to ask again.
 */
#include "cubit/capabilities/capabilities_cubit.h"

void CapabilitiesCubit::ensureKnown()
{
    if (holds<CapabilitiesKnown>() || holds<CapabilitiesAsking>())
        return;
    ask();
}

QCoro::Task<void> CapabilitiesCubit::ask()
{
    // Published before the request starts, so a second ensureKnown sends nothing.
    publish(CapabilitiesAsking{});
    return settle(
        CapabilitiesService(m_settings).fetch(), [](LibraryCapabilities offered) { return CapabilitiesKnown{offered}; },
        [](const QString& message) { return CapabilitiesFailed{message}; });
}
