/*
 * Converts the connection settings to a byte stream and back, keeps them in a file in the working
 * directory, and words the messages a user sees when saving or connecting fails. A save encodes
 * first and then replaces the file under the connection lock; a load copies the raw bytes under
 * that lock and decodes them after releasing it. The encoder and the decoder must change together,
 * since the stream carries neither field names nor a version.
 */
#include "SerialSettings.h"

#include "AtomicFile.h"
#include "Globals.h"

#include <QDataStream>
#include <QDir>
#include <QFile>

namespace {
// Fixed so that the layout does not follow a future library default.
constexpr int StreamVersion = QDataStream::Qt_5_0;
} // namespace

QString SerialSettingFileName()
{
    return QStringLiteral("serial.dat");
}

// Parity comes before the baud rate and the bit-rate code before the flow control, unlike the
// order in the struct, and the decoder depends on this order. Each integer is cast to qint32 to
// fix its width at four bytes. Port "COM3" with a one-byte code gives 37 bytes: 4 + 8 for the
// UTF-16 name, 20 for the five integers and 4 + 1 for the code.
QByteArray EncodeSerialSetting(const SerialInfoStruct &s)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    out << s.portName << qint32(s.parity) << qint32(s.baudRate) << qint32(s.dataBits)
        << qint32(s.stopBits) << s.canBaudCode << qint32(s.flowControl);
    return bytes;
}

LoadedSerialSetting DecodeSerialSetting(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(StreamVersion);
    SerialInfoStruct s;
    qint32 parity = 0, baud = 0, dataBits = 0, stopBits = 0, flow = 0;
    in >> s.portName >> parity >> baud >> dataBits >> stopBits >> s.canBaudCode >> flow;
    // The stream keeps its first error, so one test after the last read covers all seven fields.
    if (in.status() != QDataStream::Ok)
        return {};
    s.parity = parity;
    s.baudRate = baud;
    s.dataBits = dataBits;
    s.stopBits = stopBits;
    s.flowControl = flow;
    // A null string is streamed with its own length marker and comes back null; callers get an
    // empty string instead.
    if (s.portName.isNull())
        s.portName = QStringLiteral("");
    return {s, true};
}

LoadedSerialSetting LoadSerialSetting()
{
    QByteArray bytes;
    bool opened = false;
    // Read under the lock so that a concurrent save is never seen half-replaced.
    WithConnectionLock([&] {
        QFile file(SerialSettingFileName());
        if (file.open(QIODevice::ReadOnly)) {
            opened = true;
            bytes = file.readAll();
        }
    });
    if (!opened)
        return {};
    return DecodeSerialSetting(bytes);
}

bool SaveSerialSetting(const SerialInfoStruct &setting, QString *error)
{
    const QByteArray bytes = EncodeSerialSetting(setting);
    bool saved = false;
    WithConnectionLock([&] { saved = AtomicFile::Write(SerialSettingFileName(), bytes, error); });
    return saved;
}

QString SerialSettingNotSavedText(const QString &reason)
{
    // The two-argument form of arg fills both marks in one pass, so a percent sign followed by a
    // digit in the path is not taken for a mark.
    return QStringLiteral("The connection settings could not be saved to \"%1\" (%2). They apply until the program "
                          "is closed; the file keeps the settings saved before.")
        .arg(QDir::toNativeSeparators(QDir::current().absoluteFilePath(SerialSettingFileName())), reason);
}

QString PortNotOpenedText(const QString &port, const QString &reason)
{
    if (port.isEmpty())
        return QStringLiteral("No port is chosen: choose the adapter's port under Setting and press Apply, then "
                              "Connect.");
    return QStringLiteral("The port %1 could not be opened: %2.").arg(port, reason);
}

QString AdapterSilentText(const QString &port, int seconds)
{
    // The first arg fills both %1 marks, which leaves %2 as the lowest mark for the number.
    return QStringLiteral("No answer from the adapter on port %1: nothing came back within %2 seconds, so the "
                          "connection is closed. Check that the bike is switched on and the adapter is joined to it, "
                          "and that %1 is the adapter's port (Setting), then Connect again.")
        .arg(port)
        .arg(seconds);
}

QString AdapterUnreadableText(const QString &port, int bytes)
{
    return QStringLiteral("The adapter on port %1 answers, but not as the program expects: %2 bytes came back and none "
                          "of them made a frame of the adapter generation in use, so the connection is closed. This "
                          "happens with an adapter of the older generation that answers too slowly, or with another "
                          "device on that port. Check that %1 is the adapter's port (Setting) and that the adapter is "
                          "joined to the bike and the bike is switched on, then Connect again.")
        .arg(port)
        .arg(bytes);
}

QString PreviousWorkerStuckText(int seconds)
{
    return QStringLiteral("The connection could not be set up: the previous connection did not end within %1 seconds, "
                          "so the port was not opened. Wait a moment and Connect again; if this comes back, restart "
                          "the program.")
        .arg(seconds);
}

QString WorkerNotReadyText(int seconds)
{
    return QStringLiteral("The connection could not be set up: the program's connection worker did not get ready "
                          "within %1 seconds, so the port was not opened. Connect again; if this comes back, restart "
                          "the program.")
        .arg(seconds);
}

SerialInfoStruct CopyCurrentSerialSetting()
{
    return CurrentSerialSetting();
}
