// Section "A" of a configuration file loaded into the basic settings page; see PageFuzz.h.
#include "BasicSettingWidget.h"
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
    BasicSettingWidget &page = pagefuzz::OnePage<BasicSettingWidget>();
    // What the page saves straight after start-up: every key of the section, each with its value.
    static const QJsonObject pattern = pagefuzz::SectionOf(page, 'A').value_or(QJsonObject());
    pagefuzz::RunSection(page, 'A', pattern, in);
    return 0;
}
