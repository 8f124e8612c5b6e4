/*
 * Creates the scope and lets its holders go on a reset.
 */
#include "cubit/holder_scope.h"

HolderScope::HolderScope(ServiceSettings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
}

HolderScope::~HolderScope() = default;

void HolderScope::reset(ServiceSettings settings)
{
    // Ownership is released first, since deleteLater deletes the holder; clearing the map then
    // drops the null slots, so has() is false again.
    for (auto& [type, holder] : m_holders)
        holder.release()->deleteLater();
    m_holders.clear();
    m_settings = std::move(settings);
}
