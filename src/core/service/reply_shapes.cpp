/*
 * Checks the outer shape of a reply before records are read from it.
 */
#include "core/service/reply_shapes.h"

const Json& replyObject(const Reply& reply)
{
    // A decoding problem is reported first, since it also leaves the body null and would otherwise
    // show up as "not a JSON object".
    if (!reply.bodyProblem.isEmpty())
        throw DecodeError(QStringLiteral("The service's reply could not be read: %1").arg(reply.bodyProblem));
    if (!reply.body.is_object())
        throw DecodeError(QStringLiteral("The service's reply is not a JSON object"));
    return reply.body;
}

const Json& replyData(const Reply& reply)
{
    const Json& body = replyObject(reply);
    auto data = body.find("data");
    if (data == body.end() || !data->is_object())
        throw DecodeError(QStringLiteral("The service's reply has no \"data\" object"));
    // The reference points into the reply, which must outlive its use.
    return *data;
}
