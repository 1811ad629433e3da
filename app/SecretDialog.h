#pragma once
// SecretDialog, "Hidden function": the service dialog that the key sequence in the open File menu
// opens. It edits the hidden options file "quve.pri" and sends a few controller service commands
// (clear maxima, clear odometer, defaults, the IQ current command, odometer type, CAN bit rate,
// phase-current limit, field weakening).
//
// The options file is read through the one reader (OptionsFile::Read) and written atomically; a
// file the reader rejects shows every flag off. Commands that need an installation setting that is
// absent send nothing and name the setting in an "Error" box.

#include "HiddenCommands.h"
#include "OptionsFile.h"
#include "PacedSender.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>

class LineEditLimit;
class QButtonGroup;
class QCheckBox;

namespace Ui { class SecretDialog; }

class SecretDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SecretDialog(QWidget *parent = nullptr);
    ~SecretDialog() override;

    // "-BRAVIK" appended in the second-controller mode; sent at its turn in the paced sender
    // (PacedSender.h), followed by a gap of gapMs before the next command of anyone.
    void SendCommand(QString name, QByteArray parameter = QByteArray(), int gapMs = PacedSender::NoGap);

    // Fill the fields from the controller's answers, as the main window receives them.
    void SetMFWeaking(bool flag, double gain);
    void SetMF2Weaking(double value);
    void SetMaxCurrentLimit(int value);
    void SetODOType(int type);
    void SetCANSetting(int code);

    // The nine option flags as the dialog holds them.
    const OptionsFile::Flags &GetFlags() const { return flags; }

signals:
    // The commands. Private: only SendCommand's step emits them, at its turn in the paced sender.
    void PostWriteByte(QByteArray byte, QPrivateSignal);
    void PostWriteWithStr(QString str, QPrivateSignal);
    void PostWriteWithStrOneParam(QString str, QByteArray para1, QPrivateSignal);
    void PostJumpProtocalState();

public slots:
    void ClearMaxValueClicked(bool clicked);
    void ClearODOClicked(bool clicked);
    void DefaultValueClicked(bool clicked);
    void IQCommandClicked(bool clicked);
    void CheckBtnClicked(bool clicked);
    void DualControlBtnClicked(bool clicked);
    void CheckBoxClicked(bool check);
    void ODOWriteBtnClicked(bool check);
    void BaudRateWriteBtnClicked(bool check);
    void CurrentReadBtnClicked(bool check);
    void CurrentWriteBtnClicked(bool check);
    void MFReadBtnClicked(bool check);
    void MFWriteBtnClicked(bool check);

private:
    struct FlagBox {
        OptionsFile::Flag flag;
        QCheckBox *box;
    };

    void ReadOptions();
    // Writes the dialog's flags; tells the user whether it worked; asks the main window to re-read.
    void WriteOptions();
    // False (with the "Error Value" warning) when any of the edits is not plain.
    bool Validate(const QList<LineEditLimit *> &edits);
    void WarnErrorValue();
    // "InitialRoot" and a 1 ms pause before command; false (nothing sent, the missing setting named)
    // when a setting that the root, the command or keys need is absent.
    bool SendRoot(const QString &command, const QList<const char *> &keys = {});
    // One hidden write with its parameter; false when its guard is absent (named to the user).
    bool SendWrite(HiddenCommands::Write write, qint64 value, bool flag = false, int gapMs = PacedSender::NoGap);

    Ui::SecretDialog *ui;
    QButtonGroup *odoGroup = nullptr;
    QButtonGroup *baudGroup = nullptr;
    QList<FlagBox> flagBoxes;
    OptionsFile::Flags flags{};
};
