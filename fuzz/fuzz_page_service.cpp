// The service page, normal and dual form, fed reply records with their whole frames; see PageFuzz.h.
// Byte 0 bit 2: the options file turns on the dual-controller form and the extension battery.
#include "OptionsFile.h"
#include "PageFuzz.h"
#include "ServiceWidget.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pagefuzz::SetUpOutside();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QList<quint32> routed = pagefuzz::RoutedTo(Routing::Service);
    fuzz::Input in(data, size);
    ResetProcessValues();
    const quint8 flags = in.Byte();
    BravikMode = flags & 1;
    ControllerGenerationR = flags & 2;
    OptionsFile::Flags options{};
    options[OptionsFile::DualControl] = options[OptionsFile::DualBms] = flags & 4;
    OptionsFile::Write(options);

    static BaseDongle facade;
    ServiceWidget &page = pagefuzz::OnePage<ServiceWidget>();
    page.InitPage();
    page.ResetPage();
    page.SetDongle(&facade);
    pagefuzz::RunDecoder(page, routed, in, [&](const QByteArray &record) {
        page.GetResoveByteFull(record, record.size() < ReplyRecord::Length ? record : pagefuzz::FrameOf(record));
    });
    page.LeavePage();
    return 0;
}
