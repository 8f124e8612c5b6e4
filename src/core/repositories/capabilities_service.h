#pragma once

#include "core/service/services.h"

// What a library offers beyond the catalogue and lends every library has: one version
// number per capability, 0 when it is not offered.
struct LibraryCapabilities {
    int circulation = 0;  // copies with barcodes, the desk, cards
    int holds = 0;  // holds and renewals
    int notices = 0;  // reminders and the notice log
    int imports = 0;  // books and readers imported from CSV in batches
    int backup = 0;  // the whole library as one archive, downloaded by an administrator

    bool hasCirculation() const { return circulation > 0; }
    bool hasHolds() const { return holds > 0; }
    bool hasNotices() const { return notices > 0; }
    bool hasImports() const { return imports > 0; }
    bool hasBackup() const { return backup > 0; }
    bool operator==(const LibraryCapabilities&) const = default;
};

// GET /capabilities. A library that does not know the endpoint (404) offers nothing
// more, which is an answer, not a failure.
class CapabilitiesService : public Services {
public:
    using Services::Services;

    QCoro::Task<LibraryCapabilities> fetch();
};
