#pragma once
// "serial.dat": the stored connection settings, a Qt data stream of seven fields.

#include "SerialInfoStruct.h"

#include <QString>

struct LoadedSerialSetting {
    SerialInfoStruct setting;
    bool read = false;   // the file existed and every field was read
};

// The file name, relative to the working directory.
QString SerialSettingFileName();

// Reads "serial.dat". A missing, short or damaged file gives read = false and the default record,
// so a half-read file never replaces good settings.
LoadedSerialSetting LoadSerialSetting();

// Writes "serial.dat" atomically under the connection lock, so two threads never interleave their
// writes. Returns false, with a reason when error is given, when the file could not be written; the
// caller tells the user (the settings still apply until the program ends).
bool SaveSerialSetting(const SerialInfoStruct &setting, QString *error = nullptr);

// What the user is told when "serial.dat" could not be written.
QString SerialSettingNotSavedText(const QString &reason);

// What the user is told when Connect cannot open the port: which port, and the system's reason.
QString PortNotOpenedText(const QString &port, const QString &reason);

// What the user is told when the port opened but nothing answered within the given seconds (of each
// adapter generation's attempt).
QString AdapterSilentText(const QString &port, int seconds);
// What the user is told when bytes came back from the port but none of them made a frame of the
// adapter generation in use (an old adapter answering too slowly, or another device).
QString AdapterUnreadableText(const QString &port, int bytes);
// What the user is told when a connect could not be set up because the previous connection's worker
// did not end within the given seconds, or the new one did not get ready within them.
QString PreviousWorkerStuckText(int seconds);
QString WorkerNotReadyText(int seconds);

// A copy of the current settings (a snapshot under the connection lock).
SerialInfoStruct CopyCurrentSerialSetting();

// The byte layout of the file, also used by tests.
QByteArray EncodeSerialSetting(const SerialInfoStruct &setting);
LoadedSerialSetting DecodeSerialSetting(const QByteArray &bytes);
