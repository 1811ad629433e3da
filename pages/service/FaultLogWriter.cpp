/*
 * Turns battery fault records into a three-column workbook and saves it, on the calling thread or
 * on a worker. The worker captures copies of its inputs and leaves its outcome in a shared result,
 * read after the thread has finished. The list of threads is changed on the writer's own thread
 * and tells the destructor what to wait for.
 */
#include "FaultLogWriter.h"

#include "FaultWorkbook.h"
#include "ServiceDecoding.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <memory>

FaultLogWriter::FaultLogWriter(QObject *parent)
    : QObject(parent)
{
}

FaultLogWriter::~FaultLogWriter()
{
    // The finished handler of a listed thread is dropped with this object, so the thread has to be
    // deleted here.
    for (QThread *thread : qAsConst(threads)) {
        thread->wait();
        delete thread;
    }
}

void FaultLogWriter::Start(const QString &path, const QList<QByteArray> &records, Done done)
{
    struct Result {
        bool saved = false;
        QString error;
    };
    auto result = std::make_shared<Result>();
    QThread *thread = QThread::create([path, records, result] { result->saved = Write(path, records, &result->error); });
    threads.append(thread);
    // Queued to this object's thread; dropped with this object.
    connect(thread, &QThread::finished, this, [this, thread, result, done] {
        // Unlisted before done runs, so Busy() no longer counts this write and the destructor
        // cannot delete the thread again.
        threads.removeOne(thread);
        thread->deleteLater();
        done(result->saved, result->error);
    });
    thread->start();
}

bool FaultLogWriter::Write(const QString &path, const QList<QByteArray> &records, QString *error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot make the folder %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    FaultWorkbook book;
    book.SetCell(1, 1, QStringLiteral("Time"));
    book.SetCell(1, 2, QStringLiteral("Type"));
    book.SetCell(1, 3, QStringLiteral("Cell number"));
    QList<QStringList> rows;
    rows.reserve(records.size());
    for (const QByteArray &record : records)
        rows << ServiceDecoding::FaultRecord(record);
    if (!rows.isEmpty())
        book.SetRange(2, 1, rows); // A2 to C(records + 1)
    const bool saved = book.SaveAs(path, error);
    book.Close();
    return saved;
}
