/*
 * Keeps one list of running jobs for the process, keyed by owner and name, in the order they were
 * first begun. Entries leave when their owner reports them done, or all together in CutAll, which
 * runs their cut callbacks. Owners are held as QPointers, so a destroyed owner reads as null: the
 * lookups skip such entries, and Begin and CutAll drop them.
 */
#include "RunningJobs.h"

#include <QObject>

RunningJobs &RunningJobs::Instance()
{
    static RunningJobs jobs;
    return jobs;
}

void RunningJobs::Prune()
{
    // A job goes with its owner.
    for (int i = jobs.size() - 1; i >= 0; --i)
        if (!jobs.at(i).owner)
            jobs.removeAt(i);
}

void RunningJobs::Begin(const QObject *owner, const QString &name, Kind kind, std::function<void()> cut, Notice notice)
{
    Prune();
    for (Job &job : jobs) {
        // Updated in place, so a job begun again keeps its position in the list.
        if (job.owner == owner && job.name == name) {
            job.kind = kind;
            job.cut = std::move(cut);
            job.notice = notice;
            return;
        }
    }
    jobs.append({const_cast<QObject *>(owner), name, kind, std::move(cut), notice});
}

void RunningJobs::Done(const QObject *owner, const QString &name)
{
    // Backwards, because removeAt shifts later entries down: removing index 1 of 3 moves entry 2
    // to 1, and a forward loop would step over it.
    for (int i = jobs.size() - 1; i >= 0; --i)
        if (jobs.at(i).owner == owner && jobs.at(i).name == name)
            jobs.removeAt(i);
}

void RunningJobs::DoneAll(const QObject *owner)
{
    for (int i = jobs.size() - 1; i >= 0; --i)
        if (jobs.at(i).owner == owner)
            jobs.removeAt(i);
}

bool RunningJobs::IsRunning(const QObject *owner, const QString &name) const
{
    // Without the null check, a null owner would match an entry whose owner is gone.
    for (const Job &job : jobs)
        if (job.owner && job.owner == owner && job.name == name)
            return true;
    return false;
}

QString RunningJobs::ModeHeldBy(const QObject *except) const
{
    for (const Job &job : jobs)
        if (job.owner && job.owner != except && job.kind == Kind::HoldsMode)
            return job.name;
    return QString();
}

QStringList RunningJobs::CutAll()
{
    Prune();
    // Taken first: a cut may end or begin other jobs (an update's end releases the bus).
    const QList<Job> cut = jobs;
    jobs.clear();
    QStringList named;
    for (const Job &job : cut) {
        // An earlier cut may have destroyed this owner; its callback must then not run.
        if (!job.owner)
            continue;
        if (job.cut)
            job.cut();
        if (job.notice == Notice::Named)
            named << job.name;
    }
    // Nothing a cut began outlives the connection either.
    jobs.clear();
    return named;
}

QStringList RunningJobs::Names() const
{
    QStringList names;
    for (const Job &job : jobs)
        if (job.owner)
            names << job.name;
    return names;
}

QString RunningJobs::CutLine(const QString &name)
{
    return QStringLiteral("%1 stopped: the connection ended.").arg(name);
}

QString RunningJobs::RefusedText(const QString &what, const QString &holder, const QString &again)
{
    // The three-argument arg() substitutes in one pass, so a "%2" inside a job's name stays as
    // text.
    return QStringLiteral("%1 was not started: \"%2\" is running and holds the device in a mode. Let it end (or stop "
                          "it), then %3 again. Nothing was sent.")
        .arg(what, holder, again);
}
