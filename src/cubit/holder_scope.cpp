#include "cubit/holder_scope.h"

HolderScope::HolderScope(ServiceSettings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
}

HolderScope::~HolderScope() = default;
