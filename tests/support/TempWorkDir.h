#pragma once
// A fresh temporary folder that becomes the working directory for the helper's lifetime (the
// program keeps "serial.dat", "config.cnf" and the like in its working directory). The previous
// working directory comes back and the folder is removed on destruction.

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class TempWorkDir
{
public:
    TempWorkDir();
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir &) = delete;
    TempWorkDir &operator=(const TempWorkDir &) = delete;

    bool isValid() const { return valid; }
    QString path() const { return dir.path(); }
    QString filePath(const QString &name) const { return dir.filePath(name); }
    // Writes a file inside the folder; true on success.
    bool write(const QString &name, const QByteArray &content) const;

private:
    QTemporaryDir dir;
    QString previous;
    bool valid = false;
};

} // namespace testsupport
