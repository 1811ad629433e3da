#pragma once
// The whole program as a technician meets it after ./run.sh: the main window connected to the
// simulated demo bike through the real serial-port code, with the test installation's made-up
// values at a user level (0: all five pages, as run.sh's demo file), a key pair for encrypted images
// and the stored connection settings. Message boxes are recorded, not shown. Header only: a test
// that includes it links the program's shell (torvane_shell).

#include "AnimationContent.h"
#include "AnimationTitle.h"
#include "BaseDispatch.h"
#include "BaseProtocal.h"
#include "Catalogue.h"
#include "DialogScripts.h"
#include "Dongle.h"
#include "InstallationFile.h"
#include "MainWindow.h"
#include "ManageProtocal.h"
#include "PacedSender.h"
#include "ReplyRecord.h"
#include "OptionsFile.h"
#include "SerialSettings.h"
#include "SimConnection.h"
#include "SimFixture.h"
#include "TempWorkDir.h"

#include <QAction>
#include <QLineEdit>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <memory>

namespace testsupport {

class ProgramBench
{
public:
    testsupport::TempWorkDir wd;
    std::unique_ptr<testsupport::SimFixture> f;
    std::unique_ptr<MainWindow> w;
    testsupport::BoxRecorder boxes;

    // The simulator, the installation at the user level and the options file (hidden option flags),
    // then the window at a size (an invalid size: its minimum).
    bool Build(sim::Generation generation, const QSize &size, const QList<int> &flags = {}, int level = 0)
    {
        f = std::make_unique<testsupport::SimFixture>(generation, testsupport::SimFixture::DemoScenarioPath());
        if (!f->ok()) {
            qWarning().noquote() << f->error();
            return false;
        }
        const QString ini = wd.filePath(QStringLiteral("torvane.ini"));
        if (!testsupport::LoadSettings(ini, testsupport::Installation(level, f->portName())) || !testsupport::WriteKeyPair(ini)
            || !SaveSerialSetting(testsupport::SettingsFor(f->portName())))
            return false;
        if (!flags.isEmpty()) {
            OptionsFile::Flags o{};
            for (int i : flags)
                o[i] = true;
            if (!OptionsFile::Write(o))
                return false;
        }
        w = std::make_unique<MainWindow>();
        w->resize(size.isValid() ? size : w->minimumSize());
        w->show();
        return QTest::qWaitForWindowExposed(w.get());
    }

    QAction *Action(const char *name) const { return w->findChild<QAction *>(QLatin1String(name)); }
    // The identifiers of the bus commands the simulator received, from the from-th on.
    QList<quint32> BusIdsFrom(int from) const
    {
        QList<quint32> ids;
        const QList<sim::WireFrame> all = f->BusCommands();
        for (int i = from; i < all.size(); ++i)
            ids << all.at(i).id;
        return ids;
    }
    bool Connected() const { return Action("actionDisconnect")->isEnabled(); }
    bool Disconnected() const { return Action("actionConnect")->isEnabled() && !Connected(); }

    // Connect from the toolbar and wait until the adapter's generation is known and its protocol
    // object is wired and open (the new adapter: it has answered the CAN bit rate).
    // How long a connection may take to come up: a second's probe of the old adapter, the new
    // adapter's answers, and after an ended transfer the port's release. Under the sanitizers on a
    // loaded machine a reconnect after a Disconnect in the middle of a transfer once took over 8 s.
    static constexpr int ConnectWaitMs = 20000;

    bool Connect()
    {
        if (!QTest::qWaitFor([this] { return Action("actionConnect")->isEnabled(); }, ConnectWaitMs)) {
            qWarning().noquote() << "Connect is still disabled after" << ConnectWaitMs << "ms:" << ConnectState();
            return false;
        }
        Action("actionConnect")->trigger();
        const bool newAdapter = f->sim().generation() == sim::Generation::New;
        const QString wanted = newAdapter ? QStringLiteral("New Dongle") : QStringLiteral("Old Dongle");
        if (!QTest::qWaitFor(
                [&] {
                    return Connected() && w->GetDongle()->GetProtocalName() == wanted && w->GetDongle()->IsProtocalReady()
                        && (!newAdapter || StatusText() == QLatin1String("Baud rate: 500K BPS"));
                },
                ConnectWaitMs)) {
            qWarning().noquote() << "The connection did not come up within" << ConnectWaitMs << "ms:" << ConnectState();
            return false;
        }
        FinishAnimations();
        return true;
    }
    QString StatusText() const { return w->findChild<QLineEdit *>(QStringLiteral("statusEdit"))->text(); }
    // What a connection that did not come up had got to, for the failure's message.
    QString ConnectState() const
    {
        return QStringLiteral("connected %1, protocol \"%2\" ready %3, status \"%4\", boxes [%5], frames received by the simulator %6")
            .arg(Connected())
            .arg(w->GetDongle()->GetProtocalName())
            .arg(w->GetDongle()->IsProtocalReady())
            .arg(StatusText())
            .arg(boxes.Texts().join(QStringLiteral(" | ")))
            .arg(f->sim().Frames(sim::CaptureKind::Received).size());
    }

    // The page stack and the navigation bar slide; a picture or a geometry check needs their end.
    void FinishAnimations() const
    {
        for (auto *g : w->findChildren<QParallelAnimationGroup *>())
            g->setCurrentTime(g->duration());
        for (auto *a : w->findChildren<QPropertyAnimation *>())
            a->setCurrentTime(a->duration());
    }

    BaseProtocal *Protocal() const { return w->GetDongle()->GetProtocalManager()->GetProtocal(); }
    BaseDispatch *Router() const { return Protocal() ? Protocal()->GetDispatch() : nullptr; }

    // Waits until everything the program has received from the bike so far has been handled, and
    // whatever it wrote in answer has reached the simulator: a marker frame from the bike has been
    // routed (the router handles frames in their order), and then a frame the program writes
    // after it has been received (the port keeps the order of writes). What the device has not
    // received by then was never sent.
    bool Settle()
    {
        static int settles = 0;
        const QByteArray marker = QByteArray("SETTLE") + QByteArray::number(++settles % 100).rightJustified(2, '0');
        BaseDispatch *router = Router();
        if (!router)
            return false;
        QObject guard;
        bool routed = false;
        QObject::connect(router, &BaseDispatch::PostToServiceWidget, &guard, [&](QByteArray record, QByteArray) {
            routed = routed || ReplyRecord::Data(record) == marker;
        });
        f->sim().SendBusFrame(0x110, marker);
        if (!QTest::qWaitFor([&] { return routed; }, 15000)) {
            qWarning().noquote() << "Settle: the simulator's marker frame was not routed:" << ConnectState();
            return false;
        }
        const int before = f->sim().Frames(sim::CaptureKind::Received).size();
        const QString markerCommand = QStringLiteral("InitialMCWakeup");
        QMetaObject::invokeMethod(Protocal(), "WriteByteWithStr", Qt::QueuedConnection, Q_ARG(QString, markerCommand));
        // The marker itself, not just any frame: one written before it may still be on its way.
        const quint32 markerId = quint32(Catalogue::At(Catalogue::Find(markerCommand)).id);
        const bool reached = QTest::qWaitFor(
            [&] {
                const QList<QByteArray> received = f->sim().Frames(sim::CaptureKind::Received);
                for (int i = before; i < received.size(); ++i)
                    if (sim::Decode(f->sim().generation(), received.at(i)).id == markerId)
                        return true;
                return false;
            },
            15000);
        if (!reached)
            qWarning().noquote() << "Settle: the marker command did not reach the simulator:" << ConnectState();
        return reached;
    }
    // Settle, and then the answers the paced sender kept meanwhile have been handed on.
    bool SettleAll()
    {
        return Settle() && QTest::qWaitFor([] { return !PacedSender::Instance().Busy(); }, 15000);
    }

    QStackedWidget *Stack() const { return w->findChild<AnimationContent *>()->GetStackedWidget(); }
    int PageCount() const { return w->GetAnimationTitle()->GetButtons().size(); }

    // Shows the page of a navigation button, as a click does.
    QWidget *ShowPage(int index) const
    {
        w->GetAnimationTitle()->GetButtons().at(index)->click();
        FinishAnimations();
        return Stack()->currentWidget();
    }
    // The page shown, or null when it is not (there is none of that kind, or the change is held).
    template <typename Page> Page *ShowPage() const
    {
        for (int i = 0; i < PageCount(); ++i)
            if (qobject_cast<Page *>(Stack()->widget(i)))
                return qobject_cast<Page *>(ShowPage(i));
        return nullptr;
    }
};

} // namespace testsupport
