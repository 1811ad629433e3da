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
    return pagefuzz::RunSectionTarget<RidingFeelingWidget>('C', data, size);
}
