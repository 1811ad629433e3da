// The old adapter's router (24-byte frames); see RouterFuzz.h.
#include "Dispatch24.h"
#include "RouterFuzz.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::EnsureApplication();
    fuzz::LoadTestInstallation();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    routerfuzz::Run<Dispatch24>(data, size, Frames::Length24, "24", false);
    return 0;
}
