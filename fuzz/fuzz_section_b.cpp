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
    return pagefuzz::RunSectionTarget<BikeAssistanceWidget>('B', data, size);
}
