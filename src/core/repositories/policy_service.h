#pragma once

#include "core/service/services.h"
#include "models/policy.h"

#include <QMap>
#include <QStringList>

// A change of the loan rules the service refused field by field (422): the first
// message is what(), every field's messages are in `fields`, in the service's words.
class PolicyRefusal : public ServiceError {
public:
    PolicyRefusal(const QString& message, QMap<QString, QStringList> fields)
        : ServiceError(message)
        , fields(std::move(fields))
    {
    }
    QMap<QString, QStringList> fields;  // by the policy's JSON key ("loan_days")
};

// The library's loan rules (GET and PUT /admin/policy).
class PolicyService : public Services {
public:
    using Services::Services;

    QCoro::Task<Policy> fetch();
    // Sends only the fields in `changes`; the reply is the whole policy. A refusal with
    // messages per field ends it with a PolicyRefusal.
    QCoro::Task<Policy> update(Json changes);
};
