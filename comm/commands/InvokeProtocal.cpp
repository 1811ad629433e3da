/*
 * Looks up a frame-building method by its text name through Qt's meta-object system and runs it,
 * or only tells whether it exists.
 */
#include "InvokeProtocal.h"

#include "ByteHelpers.h"

#include <QMetaObject>

QByteArray BuildCommandFrame(const QString &methodName, const QByteArray *param)
{
    InvokeProtocal catalogue;
    QByteArray frame;
    const QByteArray name = methodName.toLatin1();
    // A direct call is needed because a queued one cannot return a value.
    const bool resolved = param
        ? QMetaObject::invokeMethod(&catalogue, name.constData(), Qt::DirectConnection,
                                    Q_RETURN_ARG(QByteArray, frame), Q_ARG(QByteArray, *param))
        : QMetaObject::invokeMethod(&catalogue, name.constData(), Qt::DirectConnection,
                                    Q_RETURN_ARG(QByteArray, frame));
    if (!resolved) {
        WriteDebugLog(2, QStringLiteral("Unresolved command: %1(%2); nothing sent")
                             .arg(methodName, param ? QStringLiteral("QByteArray") : QString()));
        return QByteArray();
    }
    return frame;
}

bool CommandMethodExists(const QString &methodName, bool withParam)
{
    // indexOfMethod compares normalized signatures, so no space may appear: SetBaudRate with a
    // parameter is looked up as SetBaudRate(QByteArray).
    const QByteArray signature = methodName.toLatin1() + (withParam ? "(QByteArray)" : "()");
    return InvokeProtocal::staticMetaObject.indexOfMethod(signature.constData()) >= 0;
}
