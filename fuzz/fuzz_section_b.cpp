// Section "B" of a configuration file loaded into the bike assistance page; see PageFuzz.h.
#include "BikeAssistanceWidget.h"
#include "PageFuzz.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pagefuzz::SetUpOutside();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    ResetProcessValues();
    BikeAssistanceWidget &page = pagefuzz::OnePage<BikeAssistanceWidget>();
    // What the page saves straight after start-up: every key of the section, each with its value.
    static const QJsonObject pattern = pagefuzz::SectionOf(page, 'B').value_or(QJsonObject());
    pagefuzz::RunSection(page, 'B', pattern, in);
    return 0;
}
