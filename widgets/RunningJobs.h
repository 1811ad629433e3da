#pragma once
// The jobs of the program that span several steps or answers (Save to file's version questions,
// Read all, the auto-learn, an update run, the fault-log export, ...), each known here with how
// it ends. A job is begun by its owner, which ends it itself when it is done; the end of the
// connection ends every job still running at once (CutAll): its waits stopped and voided, its
// state back at its start, and nothing of it sent, shown or asked on a later connection.
//
// Some jobs hold the device in a mode while they run (the auto-learn's test mode and turning
// motor, the no-load test's turning motor, a flash): two of them never run side by side, so a
// job of that kind asks ModeHeldBy before it starts and refuses with the name it gets.
//
// GUI thread only.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class RunningJobs
{
public:
    static RunningJobs &Instance();

    enum class Kind {
        Plain,       // reads, writes, questions: the device is left as it was
        HoldsMode,   // the device is held in a mode until the job sends its way out
    };
    // Whether a cut job is named to the technician ("Save to file stopped: the connection ended.").
    // A job the technician did not start (a page's background read) ends quietly.
    enum class Notice { Named, Quiet };

    // owner's job begins (begun again: it keeps one entry, as first begun). cut is how the end of the
    // connection ends it: it stops the job's waits, puts its state back at its start, and sends
    // nothing (the connection is gone).
    void Begin(const QObject *owner, const QString &name, Kind kind, std::function<void()> cut,
               Notice notice = Notice::Named);
    // The job has ended by itself (done, failed, or stopped by its owner); unknown jobs are ignored.
    void Done(const QObject *owner, const QString &name);
    // Every job of owner has ended (its reset dropped what was left of them).
    void DoneAll(const QObject *owner);
    bool IsRunning(const QObject *owner, const QString &name) const;
    // The name of a running job that holds the device in a mode, leaving out the jobs of except;
    // empty when there is none.
    QString ModeHeldBy(const QObject *except = nullptr) const;
    // The connection has ended: every running job is cut, in the order they began, and forgotten.
    // Returns the names of the cut jobs that are named to the technician.
    QStringList CutAll();
    // The names of the running jobs, in the order they began (tests, diagnostics).
    QStringList Names() const;

    // The line that tells of a job cut by the end of the connection.
    static QString CutLine(const QString &name);
    // The message of a job that would hold the device in a mode refused beside holder: what was not
    // started, and what to press once holder has ended.
    static QString RefusedText(const QString &what, const QString &holder, const QString &again);

private:
    RunningJobs() = default;
    void Prune();

    struct Job {
        QPointer<QObject> owner;
        QString name;
        Kind kind;
        std::function<void()> cut;
        Notice notice;
    };
    QList<Job> jobs;
};
