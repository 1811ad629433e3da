#pragma once
// CombineKey: recognises the ten-key sequence that opens the hidden-functions dialog while the
// File menu is open. The main window hands it every key release there; a wrong key or a pause of
// more than 1500 ms starts the sequence over.
//
// The sequence is an installation setting (InstallSettings::KeySequenceCodes). Without exactly ten
// valid codes the detector never reports the sequence complete, so the dialog cannot be opened.

#include <QList>
#include <QObject>

class QKeyEvent;
class QTimer;

class CombineKey : public QObject
{
    Q_OBJECT
public:
    static constexpr int SequenceLength = 10;
    static constexpr int ResetIntervalMs = 1500;

    explicit CombineKey(QObject *parent = nullptr);

    // True when the event's key is the one expected next; done is set with the tenth key.
    bool CheckKey(QKeyEvent *event, bool &done);

    // False when the installation gives no usable sequence.
    bool HasSequence() const { return keys.size() == SequenceLength; }
    int Position() const { return position; }
    // Tests shorten the pause that starts the sequence over.
    void SetResetInterval(int ms) { resetInterval = ms; }

public slots:
    void timeout();

private:
    QTimer *resetTimer = nullptr;
    QList<int> keys;
    int position = 0;
    int resetInterval = ResetIntervalMs;
};
