/*
 * Matches keys one at a time against the stored codes, with position as the index of the key
 * expected next. CheckKey restarts a single-shot timer on each call, and its timeout sets position
 * back to 0.
 */
#include "CombineKey.h"

#include "InstallSettings.h"

#include <QKeyEvent>
#include <QTimer>

CombineKey::CombineKey(QObject *parent)
    : QObject(parent)
    , resetTimer(new QTimer(this))
{
    const std::optional<QList<int>> codes = InstallSettings::Instance().KeySequenceCodes();
    if (codes && codes->size() == SequenceLength)
        keys = *codes;
    resetTimer->setSingleShot(true);
    connect(resetTimer, &QTimer::timeout, this, &CombineKey::timeout);
}

bool CombineKey::CheckKey(QKeyEvent *event, bool &done)
{
    resetTimer->start(resetInterval);
    done = false;
    if (!HasSequence() || !event) {
        position = 0;
        return false;
    }
    if (event->key() == keys.at(position)) {
        if (position < SequenceLength - 1) {
            ++position;
        } else {
            done = true;
            position = 0;
        }
        return true;
    }
    // A wrong key is not tried as a new beginning: even if it equals the first code, it has to be
    // pressed again.
    position = 0;
    return false;
}

void CombineKey::timeout() { position = 0; }
