#include "cubit/holder_scope.h"

HolderScope::HolderScope(ServiceSettings settings, QObject* parent) : QObject(parent), settings_(std::move(settings)) {}

HolderScope::~HolderScope() = default;
