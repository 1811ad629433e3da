/*
 * Holds one process-wide function that names a page, behind a read-write lock. The read lock stays
 * held during the call, so that function must not call SetPageNameLookup().
 */
#include "BaseContentWidgetsPtr.h"

#include <QReadWriteLock>

namespace {
QReadWriteLock &lookupLock()
{
    static QReadWriteLock lock;
    return lock;
}
PageNameLookup &lookup()
{
    static PageNameLookup l;
    return l;
}
} // namespace

void RegisterBaseContentWidgetsMetaType()
{
    qRegisterMetaType<BaseContentWidgets *>("BaseContentWidgets*");
}

void SetPageNameLookup(PageNameLookup l)
{
    QWriteLocker locker(&lookupLock());
    lookup() = std::move(l);
}

QString PageNameOf(const BaseContentWidgets *page)
{
    {
        QReadLocker locker(&lookupLock());
        if (lookup())
            return lookup()(page);
    }
    // Address 0x1a2b gives page@1a2b; null gives page@0.
    return QStringLiteral("page@") + QString::number(quintptr(page), 16);
}
