#pragma once

#include "core/service/service_settings.h"
#include "cubit/admin_author/admin_author_cubit.h"
#include "cubit/admin_book/admin_book_cubit.h"
#include "cubit/admin_category/admin_category_cubit.h"
#include "cubit/admin_lend/admin_lend_cubit.h"
#include "cubit/admin_publisher/admin_publisher_cubit.h"
#include "cubit/admin_user/admin_user_cubit.h"
#include "cubit/auth/authentication_cubit.h"
#include "cubit/book/book_cubit.h"
#include "cubit/category/category_cubit.h"
#include "cubit/lend/lend_cubit.h"

#include <QObject>
#include <concepts>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

// A state holder the screens share: made from the scope's service settings.
template <class H>
concept SharedHolder = std::derived_from<H, CubitBase> && std::constructible_from<H, ServiceSettings>;

// The state holders the screens share (the reader lists, the account, one per
// administration kind). Each is created, in its initial state,
// the first time it is asked for by type; later requests get the same instance.
// A holder never asked for is never created. The scope owns them until it goes.
class HolderScope : public QObject {
    Q_OBJECT
public:
    explicit HolderScope(ServiceSettings settings, QObject* parent = nullptr);
    ~HolderScope() override;

    template <SharedHolder H> H& get()
    {
        auto& slot = m_holders[std::type_index(typeid(H))];
        if (!slot)
            slot = std::make_unique<H>(m_settings);
        return static_cast<H&>(*slot);
    }

    template <SharedHolder H> bool has() const { return m_holders.count(std::type_index(typeid(H))) > 0; }

    const ServiceSettings& settings() const { return m_settings; }

    // Starts afresh with other settings (another library): every holder made so far is
    // let go, its state belonging to the old service, and the next request for a type
    // makes a new one. The old holders are deleted from the event loop, after screens
    // discarded before this call; a request of theirs still running ends unseen.
    void reset(ServiceSettings settings);

private:
    ServiceSettings m_settings;
    std::unordered_map<std::type_index, std::unique_ptr<CubitBase>> m_holders;
};
