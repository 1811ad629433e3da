#pragma once
// DongleHost: what the adapter facade needs of the main window, which implements it. The facade
// connects the window, its hidden-functions dialog and the pages of its stack to each new protocol
// object, router and policy object by the signatures in its connection table, so the wire layer
// includes nothing of the program or its pages.

#include <QList>

class QObject;
class QWidget;

class DongleHost
{
public:
    // The main window: sends the direct commands, receives connect states and its records.
    virtual QObject *HostWindow() = 0;
    // The hidden-functions dialog, which sends its own commands; null when there is none.
    virtual QObject *HostHiddenFunctions() = 0;
    // The widgets of the page stack, in stack order; those that are no content page are skipped.
    virtual QList<QWidget *> HostStackedPages() = 0;
    // The paced sender, whose gaps each protocol object keeps at its port; null when there is none.
    virtual QObject *HostPacedSender() { return nullptr; }

protected:
    ~DongleHost() = default;
};
