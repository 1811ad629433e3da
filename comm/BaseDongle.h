#pragma once
// BaseDongle: the adapter facade as the pages see it. The service page asks for its named polling
// units through these signals; the facade (Dongle, which derives from this class) forwards each of
// them to the current protocol object, where the units live. Pages and their tests need only this
// class, not the facade with its managers and dialogs.
//
// GUI thread only; the forwarding connections are queued to the connection worker thread.

#include "BaseContentWidgetsPtr.h"

#include <QObject>
#include <QString>

class BaseDongle : public QObject
{
    Q_OBJECT
public:
    explicit BaseDongle(QObject *parent = nullptr);
    ~BaseDongle() override;

    // The current protocol object's name: "New Dongle", "Old Dongle", or "Unknow" while there is
    // none. The update page asks it before a run, since the old adapter carries fewer update kinds.
    virtual QString GetProtocalName() const;

signals:
    void PostAppendByteUnit(QString name, BaseContentWidgets *widget, int interval);
    void PostStartByteUnit(QString name, BaseContentWidgets *widget);
    void PostStopByteUnit(QString name, BaseContentWidgets *widget);
    void PostChangeByteUnitInterval(QString name, BaseContentWidgets *widget, int interval);
    void PostRemoveByteUnitAt(QString name, BaseContentWidgets *widget);
    void PostRemoveAllByteUnit();
    void PostStopAllByteUnitWithWidget(BaseContentWidgets *widget);
};
