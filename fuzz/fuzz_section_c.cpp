// Section "C" of a configuration file loaded into the riding feel page; see PageFuzz.h.
#include "PageFuzz.h"
#include "RidingFeelingWidget.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    pagefuzz::SetUpOutside();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    ResetProcessValues();
    RidingFeelingWidget &page = pagefuzz::OnePage<RidingFeelingWidget>();
    // What the page saves straight after start-up: every key of the section, each with its value.
    static const QJsonObject pattern = pagefuzz::SectionOf(page, 'C').value_or(QJsonObject());
    pagefuzz::RunSection(page, 'C', pattern, in);
    return 0;
}
