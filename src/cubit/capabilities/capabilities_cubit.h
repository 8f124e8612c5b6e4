#pragma once

#include "core/repositories/capabilities_service.h"
#include "core/service/service_settings.h"
#include "cubit/shared/cubit.h"

#include <QString>
#include <variant>

struct CapabilitiesUnknown {
    bool operator==(const CapabilitiesUnknown&) const = default;
};
struct CapabilitiesAsking {
    bool operator==(const CapabilitiesAsking&) const = default;
};
struct CapabilitiesKnown {
    LibraryCapabilities offered;
    bool operator==(const CapabilitiesKnown&) const = default;
};
// The question went unanswered (the library could not be reached); it is asked again
// the next time a screen wants to know.
struct CapabilitiesFailed {
    QString message;
    bool operator==(const CapabilitiesFailed&) const = default;
};
using CapabilitiesState = std::variant<CapabilitiesUnknown, CapabilitiesAsking, CapabilitiesKnown, CapabilitiesFailed>;

// What the library offers beyond the catalogue and lends, asked once per library
// address (the holder scope makes a new holder for another address). Until it is
// known nothing beyond the catalogue is shown, so a library without circulation
// looks exactly as before.
class CapabilitiesCubit : public Cubit<CapabilitiesState> {
public:
    explicit CapabilitiesCubit(ServiceSettings settings)
        : Cubit(CapabilitiesUnknown{})
        , m_settings(std::move(settings))
    {
    }

    // Asks the library unless it answered already or is being asked.
    void ensureKnown();
    bool hasCirculation() const { return offered().hasCirculation(); }
    bool hasHolds() const { return offered().hasHolds(); }
    // What is known to be offered; nothing while unknown.
    LibraryCapabilities offered() const
    {
        const auto* known = std::get_if<CapabilitiesKnown>(&state());
        return known ? known->offered : LibraryCapabilities{};
    }

private:
    QCoro::Task<void> ask();

    ServiceSettings m_settings;
};
