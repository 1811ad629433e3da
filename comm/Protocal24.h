#pragma once
// The old adapter's connection: 24-byte frames, generation probe at connect, no second controller.

#include "BaseProtocal.h"

class Protocal24 : public BaseProtocal
{
    Q_OBJECT
public:
    explicit Protocal24(QObject *parent = nullptr);

    static QString CanBaudLabel(const QString &code);
    // The probe window of the generation probe.
    static constexpr int ProbeWindowMs = 1000;

public slots:
    void Initial() override;
    void Connect(bool check) override;
    void ReConnectWithDongle(QString funcName, QByteArray byte) override;
    void WriteByte(QByteArray byte) override;
    void WriteByteWithStr(QString str) override;
    void WriteByteWithStrOneParameter(QString str, QByteArray para1) override;
    void GetRecv();
};
