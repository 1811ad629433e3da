#pragma once
// The new adapter's connection: 20-byte frames, CAN bit rate set at connect, second-controller shift.

#include "BaseProtocal.h"

class Protocal20 : public BaseProtocal
{
    Q_OBJECT
public:
    explicit Protocal20(QObject *parent = nullptr);

    // The bit-rate label of a stored code's hex text ("00".."04").
    static QString CanBaudLabel(const QString &code);
    // Moves a frame to the second controller's identifier (battery identifiers 0x280..0x29F by 0x20 in
    // the low byte, every other by 0x10 in byte 2) and recomputes the checksum. False for a frame
    // that is not 20 bytes long.
    static bool ShiftToSecondController(QByteArray &frame);

public slots:
    void Initial() override;
    void Connect(bool check) override;
    void ReConnectWithDongle(QString funcName, QByteArray byte) override;
    void WriteByte(QByteArray byte) override;
    void WriteByteWithStr(QString str) override;
    void WriteByteWithStrOneParameter(QString str, QByteArray para1) override;
    void GetRecv();

protected:
    void SeeUnframed(const QByteArray &bytes) override;

private:
    // Resolves the name (generation suffix, "-BRAVIK"), builds and writes the frame; the trace line
    // uses prefix unless it is empty. parameter null: a command without parameter.
    void SendByName(const QString &str, const QByteArray *parameter, const QString &prefix);

    // The old adapter's frames, looked for in what made no frame of this generation.
    BaseResolve *olderFrames = nullptr;
};
