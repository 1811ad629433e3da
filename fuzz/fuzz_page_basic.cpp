// The basic settings page fed reply records; see PageFuzz.h. Its own events: the hall-table
// auto-learn started, and its step clock running out.
#include "BasicSettingWidget.h"
#include "PageFuzz.h"

#include <QPushButton>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pagefuzz::SetUpOutside();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QList<quint32> routed = pagefuzz::RoutedTo(Routing::Basic);
    fuzz::Input in(data, size);
    ResetProcessValues();
    const quint8 flags = in.Byte();
    BravikMode = flags & 1;
    ControllerGenerationR = flags & 2;
    BasicSettingWidget &page = pagefuzz::OnePage<BasicSettingWidget>();
    page.InitPage();
    page.ResetPage();
    // The page's own buttons, each a road of commands and answers: pressed in between records.
    static const QList<QPushButton *> buttons = page.findChildren<QPushButton *>();
    pagefuzz::RunDecoder(page, routed, in, [&](const QByteArray &record) { page.GetResoveByte(record); },
                         [&](int, fuzz::Input &input) {
                             if (!buttons.isEmpty())
                                 buttons.at(input.Byte() % buttons.size())->click();
                         },
                         1);
    page.LeavePage();
    return 0;
}
