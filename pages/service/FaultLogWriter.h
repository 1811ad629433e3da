#pragma once
// FaultLogWriter: writes the fault-log workbook of an export on a thread of its own, so that the
// window keeps drawing while a long log is decoded and saved. The page hands over copies of what
// the workbook needs (path and records); the thread touches no widget and no member of the page.
// The result comes back on the writer's own (GUI) thread.
//
// The workbook is put in place through the atomic writer (FaultWorkbook::SaveAs): whatever happens
// to the page meanwhile, the file is either whole or not there. A writer destroyed while a write
// is running waits for it to end, so no thread outlives it and nothing is left beside the file.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QThread;

class FaultLogWriter : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(bool saved, const QString &error)>;

    explicit FaultLogWriter(QObject *parent = nullptr);
    ~FaultLogWriter() override;

    // Writes the workbook of the records at path on a new thread; done runs on this object's thread
    // once the file is in place or has failed (never once this object is gone).
    void Start(const QString &path, const QList<QByteArray> &records, Done done);
    // A write is under way.
    bool Busy() const { return !threads.isEmpty(); }

    // The workbook itself, on the calling thread: the header "Time", "Type", "Cell number" in row 1
    // and each record decoded into one row from row 2 on, in order, in the folder of path (made
    // when missing). On failure error says why.
    static bool Write(const QString &path, const QList<QByteArray> &records, QString *error);

private:
    QList<QThread *> threads;
};
