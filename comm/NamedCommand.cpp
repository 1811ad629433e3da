/*
 * Builds a command's frame from its method name, checking first that the method exists.
 */
#include "NamedCommand.h"

#include "ByteHelpers.h"
#include "InvokeProtocal.h"

namespace {
QByteArray build(const QString &method, const QByteArray *parameter)
{
    // A null pointer asks for the method without an argument; an empty array still counts as one.
    if (!CommandMethodExists(method, parameter != nullptr)) {
        WriteDebugLog(2, QStringLiteral("Unresolved command: %1; nothing sent").arg(method));
        return {};
    }
    return BuildCommandFrame(method, parameter);
}
} // namespace

QByteArray BuildFrameByMethod(const QString &method)
{
    return build(method, nullptr);
}

QByteArray BuildFrameByMethod(const QString &method, const QByteArray &parameter)
{
    return build(method, &parameter);
}
