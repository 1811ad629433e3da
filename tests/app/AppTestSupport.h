#pragma once
// Helpers of the file, key-sequence and hidden-dialog tests.

#include "DialogScripts.h"
#include "InstallationFile.h"
#include "ReplyRecord.h"

#include <QFile>

namespace apptest {

inline QByteArray Hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// A file's bytes; "<missing>" when it cannot be read.
inline QByteArray ContentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A main-window record of a received CAN frame.
inline QByteArray MainRecord(quint32 id, const QByteArray &data)
{
    return ReplyRecord::MakeMainWindow(0x11, 0x00, ReplyRecord::Make(id, QByteArray()).left(4), data);
}

// The shared installation file and the box and file-dialog recorders (tests/support).
using testsupport::AllSettings;
using testsupport::Installation;
using testsupport::LoadSettings;
using testsupport::SettingsWithout;
using testsupport::BoxRecorder;
using testsupport::FileDialogScript;

} // namespace apptest
