#pragma once
// The command-frame builder InvokeProtocal. The class itself is generated at configure
// time from CommandTable.txt (GenerateCatalogue.cmake, template InvokeProtocalClass.h.in), so that
// moc sees one Q_INVOKABLE method per command name and form.

#include "InvokeProtocalClass.h"

#include <QByteArray>
#include <QString>

// Builds the frame of one catalogue method by name, as the protocol objects do: a temporary
// InvokeProtocal on the calling thread, QMetaObject::invokeMethod with Qt::DirectConnection, a
// QByteArray result and, when param is not null, one QByteArray argument. methodName is the command
// name with its suffix ("InitialTSLimit20", "SetBaudRate"). A name that does not resolve (misspelt,
// no such form, parameter given to a command without one or the reverse) returns an empty array,
// so nothing is sent; Qt prints its own warning and the name is written to the debug log at level 2.
QByteArray BuildCommandFrame(const QString &methodName, const QByteArray *param = nullptr);

// True when methodName resolves: a method of that name exists that takes one QByteArray (withParam)
// or nothing.
bool CommandMethodExists(const QString &methodName, bool withParam);
