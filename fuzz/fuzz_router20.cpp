// The new adapter's router (20-byte frames); see RouterFuzz.h.
#include "Dispatch20.h"
#include "RouterFuzz.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::EnsureApplication();
    fuzz::LoadTestInstallation();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    routerfuzz::Run<Dispatch20>(data, size, Frames::Length20, "20", true);
    return 0;
}
