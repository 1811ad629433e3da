/*
 * Supplies the protocol name reported unless a derived class overrides it.
 */
#include "BaseDongle.h"

BaseDongle::BaseDongle(QObject *parent) : QObject(parent) {}

BaseDongle::~BaseDongle() = default;

QString BaseDongle::GetProtocalName() const { return QStringLiteral("Unknow"); }
