#include "TorvaneResources.h"

#include <QtGlobal>

static void initImages()
{
    Q_INIT_RESOURCE(torvane_images);
}

void TorvaneInitResources()
{
    initImages(); // registering twice is harmless: Qt keeps one copy
}
