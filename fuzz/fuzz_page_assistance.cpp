// The bike assistance page fed reply records; see PageFuzz.h.
#include "BikeAssistanceWidget.h"
#include "PageFuzz.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pagefuzz::SetUpOutside();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QList<quint32> routed = pagefuzz::RoutedTo(Routing::Assistance);
    fuzz::Input in(data, size);
    // The input bytes that follow set two process-wide values, so the reset comes first: clearing
    // them later would undo the choice. A first byte of 2 leaves BravikMode false and sets
    // ControllerGenerationR, both before the page is initialised.
    ResetProcessValues();
    const quint8 flags = in.Byte();
    BravikMode = flags & 1;
    ControllerGenerationR = flags & 2;
    BikeAssistanceWidget &page = pagefuzz::OnePage<BikeAssistanceWidget>();
    page.InitPage();
    page.ResetPage();
    pagefuzz::RunDecoder(page, routed, in, [&](const QByteArray &record) { page.GetResoveByte(record); });
    page.LeavePage();
    return 0;
}
