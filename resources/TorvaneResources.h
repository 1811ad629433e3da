#pragma once
// The images compiled into the program (":/Image/..."), drawn at build time by imagegen.cpp.
//
// The resource data lives in a static library; calling this once (any number of times is fine)
// makes sure the linker keeps it and that it is registered before the first ":/Image/..." lookup.
void TorvaneInitResources();
