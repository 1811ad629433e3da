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
    return pagefuzz::RunSectionTarget<BasicSettingWidget>('A', data, size);
}
