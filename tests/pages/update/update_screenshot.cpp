// Pictures of the whole program on the update page while a firmware update of the motor
// controller runs against the simulated demo bike, and after it: for looking at the page, not a
// test (nothing is compared or committed). The success box is recorded, not shown.
//
//   update_screenshot <out-prefix>          writes <out-prefix>-during.png and <out-prefix>-after.png
//   update_screenshot <out-prefix> stall    the controller stops answering halfway: the page after
//                                           the router's report, and the warning box it showed
//   update_screenshot <out-prefix> disconnect  Disconnect halfway, answered Yes: the question, the
//                                           box about the jobs cut short, and the page after a new
//                                           Connect with its half-written note
//
// Run it under Xvfb: xvfb-run -a -s "-screen 0 1600x1000x24" build/tests/pages/update/update_screenshot /tmp/update

#include "AlgorithmEncDec.h"
#include "RawTarget.h"
#include "UpdateSimSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressBar>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: update_screenshot <out-prefix>");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const bool stall = argc > 2 && QByteArray(argv[2]) == "stall";
    const bool disconnect = argc > 2 && QByteArray(argv[2]) == "disconnect";
    updatesim::Bench b;
    if (!b.Build(sim::Generation::New) || !b.Connect()) {
        qWarning("no connection to the simulator");
        return 1;
    }
    // A generation-R controller image of 160 KiB, encrypted as the G1G2 controller wants it.
    const QByteArray plain = updatesim::Image(163840, 163808);
    QByteArray file;
    AlgorithmEncDec rsa;
    if (!rsa.LoadPublicKey() || !rsa.EncryptImage(plain, &file))
        return 1;
    auto target = std::make_shared<sim::RawTarget>(sim::Generation::New, 0);
    target->SetExpectedImage(plain);
    if (stall) {
        sim::TransferFaults faults;
        faults.silentFromFrame = 9000;
        target->SetFaults(faults);
    }
    b.f->sim().AddTransferTarget(target);
    b.Choose("MCURadio");
    if (!b.Load(QStringLiteral("motor_01020315.m2_bin"), file))
        return 1;
    b.Start();
    auto *bar = b.Get<QProgressBar>("progressBar");
    if (!QTest::qWaitFor([&] { return bar->maximum() > 100 && bar->value() >= bar->maximum() * 4 / 10; }, 60000))
        qWarning("the transfer did not get under way");
    b.w->grab().save(out + QStringLiteral("-during.png"));
    if (disconnect) {
        b.boxes.Answer(QMessageBox::Yes);
        b.Action("actionDisconnect")->trigger();
        if (!QTest::qWaitFor([&] { return b.Disconnected(); }, 10000) || !b.Connect())
            qWarning("no new connection after Disconnect");
        b.ShowPage<UpdateWidget>();
    }
    if (!b.WaitEnd(120000))
        qWarning("the run did not end");
    QTest::qWait(200);
    b.w->grab().save(out + QStringLiteral("-after.png"));
    // The boxes as the technician sees them (recorded during the run, shown here to be pictured).
    for (int i = 0; (stall || disconnect) && i < b.boxes.boxes.size(); ++i) {
        const auto &recorded = b.boxes.boxes.at(i);
        QMessageBox box(recorded.icon, recorded.title, recorded.text, QMessageBox::Ok, b.w.get());
        box.show();
        QTest::qWaitForWindowExposed(&box);
        box.grab().save(out + QStringLiteral("-box%1.png").arg(i + 1));
    }
    qInfo().noquote() << "boxes:" << b.boxes.Texts() << "target passed:" << target->Passed();
    return 0;
}
