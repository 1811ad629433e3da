/*
 * Switches the process into a temporary folder and back; the destructor leaves the folder first,
 * because the member dir removes it after the body.
 */
#include "TempWorkDir.h"

#include <QDir>
#include <QFile>

namespace testsupport {

TempWorkDir::TempWorkDir() : previous(QDir::currentPath())
{
    valid = dir.isValid() && QDir::setCurrent(dir.path());
}

TempWorkDir::~TempWorkDir()
{
    QDir::setCurrent(previous);
}

bool TempWorkDir::write(const QString &name, const QByteArray &content) const
{
    QFile f(dir.filePath(name));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

} // namespace testsupport
