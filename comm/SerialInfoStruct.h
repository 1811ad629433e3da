#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

// Connection settings: the serial port and the adapter's CAN bit-rate code.
// Integer fields hold QSerialPort's enumeration values.
struct SerialInfoStruct {
    QString portName = QStringLiteral("");
    int baudRate = 0;
    int dataBits = 0;
    int parity = 0;
    int stopBits = 0;
    int flowControl = 0;
    QByteArray canBaudCode;   // one byte, 0x00..0x04; empty when never set
    bool reserved = false;    // carried along, never stored or read
};

Q_DECLARE_METATYPE(SerialInfoStruct)
