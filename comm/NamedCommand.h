#pragma once
// Builds a command's frame by the catalogue method's full name (command name plus generation
// suffix). Unlike the catalogue's own BuildCommandFrame, an unknown name is checked for first, so it
// costs no warning from the meta-object system: second-controller names on the old adapter are
// expected not to resolve.

#include <QByteArray>
#include <QString>

// Empty when no method of that name takes no argument.
QByteArray BuildFrameByMethod(const QString &method);
// Empty when no method of that name takes one QByteArray.
QByteArray BuildFrameByMethod(const QString &method, const QByteArray &parameter);
