// Stands in for the program when the run.sh test starts it: reports the installation file it was
// given, whether it exists, its user level, its working directory and the connection settings that
// Connect would take from "serial.dat" there, and, where the file lists an extra port, writes the
// wheel setting with the file's general write guard through the program's own command builders and
// reads it back, as the "Basic setting" page would. With TORVANE_PROBE_HOLD set it stays open like
// a window until its input ends, and each line "again" repeats the exchange on the port opened anew
// (reported as "again=").

#include "InstallSettings.h"
#include "NamedCommand.h"
#include "SerialSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSerialPort>

#include <cstdio>

namespace {

void report(const QString &key, const QString &value)
{
    std::printf("%s=%s\n", qPrintable(key), qPrintable(value));
    std::fflush(stdout);
}

// The data of the next answer on `id` (new adapter: command 0x11), skipping what the bus sends by
// itself; empty after two seconds without it.
QByteArray awaitAnswer(QSerialPort &port, quint32 id)
{
    QByteArray buffer;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 2000) {
        if (port.bytesAvailable() == 0 && !port.waitForReadyRead(100))
            continue;
        buffer += port.readAll();
        while (buffer.size() >= 20) {
            const QByteArray f = buffer.left(20);
            buffer.remove(0, 20);
            const quint32 got = quint32(quint8(f.at(4))) << 24 | quint32(quint8(f.at(5))) << 16 | quint32(quint8(f.at(6))) << 8 | quint8(f.at(7));
            if (quint8(f.at(1)) == 0x11 && got == id)
                return f.mid(8, 8);
        }
    }
    return QByteArray();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString path = InstallSettings::DefaultPath();
    InstallSettings &settings = InstallSettings::Instance();
    settings.Load(path);
    report(QStringLiteral("ini"), path);
    report(QStringLiteral("exists"), QFileInfo::exists(path) ? QStringLiteral("yes") : QStringLiteral("no"));
    report(QStringLiteral("level"), QString::number(settings.UserLevel()));
    report(QStringLiteral("cwd"), QDir::currentPath());
    const LoadedSerialSetting stored = LoadSerialSetting();
    report(QStringLiteral("dat_port"), stored.read ? stored.setting.portName : QStringLiteral("<no serial.dat>"));
    report(QStringLiteral("dat_baud"), QString::number(stored.setting.baudRate));
    report(QStringLiteral("dat_can"), QString::fromLatin1(stored.setting.canBaudCode.toHex().toUpper()));

    const QList<ExtraPort> ports = settings.ExtraPorts();
    const std::optional<QByteArray> guard = settings.Bytes(Setting::WriteGuard);
    if (ports.isEmpty() || !guard)
        return 0;
    // InitialWRWheel: 800 mm, the general write guard in byte 7; then InitialAskWheel.
    const auto exchange = [&](const QString &key) {
        QSerialPort port(ports.first().name);
        if (!port.open(QIODevice::ReadWrite)) {
            report(key, port.errorString());
            return false;
        }
        QByteArray payload = QByteArray::fromHex("2003000000000000");
        payload[7] = guard->at(0);
        port.write(BuildFrameByMethod(QStringLiteral("InitialWRWheel20"), payload));
        port.waitForBytesWritten(1000);
        port.write(BuildFrameByMethod(QStringLiteral("InitialAskWheel20")));
        port.waitForBytesWritten(1000);
        report(key, QString::fromLatin1(awaitAnswer(port, 0x130).left(2).toHex().toUpper()));
        return true;
    };
    if (!exchange(QStringLiteral("wheel")))
        return 1;
    if (qEnvironmentVariableIsEmpty("TORVANE_PROBE_HOLD"))
        return 0;
    char line[64];
    while (std::fgets(line, sizeof line, stdin))
        if (QByteArray(line).trimmed() == "again")
            exchange(QStringLiteral("again"));
    return 0;
}
