/*
 * Asks a library for its capability versions and turns a 404 into an all-zero answer. Other failed
 * requests end as a ServiceError with a readable message.
 */
#include "core/repositories/capabilities_service.h"

#include "core/service/reply_shapes.h"
#include "models/json_reader.h"

namespace {

LibraryCapabilities readCapabilities(const Reply& reply)
{
    const JsonReader r(replyData(reply), "capabilities");
    LibraryCapabilities offered;
    // An absent key counts as 0: a reply holding only "holds": 2 gives holds 2 and 0 for the rest.
    offered.circulation = r.optionalInt("circulation").value_or(0);
    offered.holds = r.optionalInt("holds").value_or(0);
    offered.notices = r.optionalInt("notices").value_or(0);
    // The key is singular here, unlike the field.
    offered.imports = r.optionalInt("import").value_or(0);
    offered.backup = r.optionalInt("backup").value_or(0);
    return offered;
}

QCoro::Task<LibraryCapabilities> askFor(QCoro::Task<Reply> pending)
{
    try {
        const Reply reply = co_await std::move(pending);
        co_return readCapabilities(reply);
    } catch (const FailedRequest& failure) {
        if (failure.status == 404)
            co_return LibraryCapabilities{};
        throw ServiceError(RequestErrorMessage(failure));
    }
}

}  // namespace

QCoro::Task<LibraryCapabilities> CapabilitiesService::fetch()
{
    return askFor(get(QStringLiteral("/capabilities")));
}
