#pragma once
// Owns the current protocol object and its worker thread, and replaces both when the adapter
// generation changes.

#include <QObject>
#include <QPointer>

class BaseProtocal;
class QThread;

class ManageProtocal : public QObject
{
    Q_OBJECT
public:
    enum Kind { NewAdapter = 0, OldAdapter = 1 };

    explicit ManageProtocal(QObject *parent = nullptr);
    ~ManageProtocal() override;

    // Ends the previous worker thread (which destroys its protocol object and closes its port), then
    // builds a new thread and protocol object of the kind and starts Initial there. Other kinds
    // leave the manager without a protocol object.
    void CreateProtocal(int kind);
    BaseProtocal *GetProtocal() const;

signals:
    void PostInitial();
    void PostConnect(bool check);
    void PostDisConnect();

private:
    void EndThread();

    QPointer<BaseProtocal> protocal;
    QThread *thread = nullptr;
};
