#include "BaseDongle.h"

BaseDongle::BaseDongle(QObject *parent) : QObject(parent) {}

BaseDongle::~BaseDongle() = default;
