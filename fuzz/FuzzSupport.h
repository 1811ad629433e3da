#pragma once
// What every fuzz target shares: the invariant check that stops the run, a reader that turns the
// fuzzer's bytes into choices and pieces, and the process set-up (a Qt application object, the
// test installation file).
//
// A target defines LLVMFuzzerTestOneInput; under TORVANE_FUZZ libFuzzer drives it, otherwise
// ReplayMain.cpp runs it over the corpus in the repository as a test.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Stops the run with the invariant's text: libFuzzer keeps the input as a crash, the replay fails.
#define FUZZ_CHECK(cond, what)                                                                      \
    do {                                                                                            \
        if (!(cond))                                                                                \
            fuzz::Fail(__FILE__, __LINE__, #cond, what);                                            \
    } while (0)

namespace fuzz {

[[noreturn]] void Fail(const char *file, int line, const char *condition, const QString &what);

// Reads the input front to back; past its end every read gives zeros and empty pieces, so a short
// input is still a valid one.
class Input
{
public:
    Input(const uint8_t *data, size_t size) : bytes(reinterpret_cast<const char *>(data), int(size)) {}
    explicit Input(const QByteArray &b) : bytes(b) {}

    quint8 Byte();
    bool Bool() { return Byte() & 1; }
    // A value in 0..n-1 (n > 0).
    int Below(int n) { return int(Byte()) % n; }
    quint16 Word();
    // Up to n bytes (fewer at the end).
    QByteArray Take(int n);
    // A piece whose length the input chooses, up to maxLength.
    QByteArray Piece(int maxLength);
    QByteArray Rest();
    bool AtEnd() const { return pos >= bytes.size(); }
    int Remaining() const { return bytes.size() - pos; }

private:
    QByteArray bytes;
    int pos = 0;
};

// A Qt application object for the process (offscreen, so widgets work without a display); made
// once, on the first call. Widgets: a QApplication, else a QCoreApplication.
void EnsureApplication(bool widgets = false);

// Writes the test installation file (every setting with a made-up value) into a private folder
// and loads it, so that commands needing a guard or code are built.
void LoadTestInstallation();

// A private folder for the process's files, removed at exit.
QString ScratchPath(const QString &name);

// The 8-bit sum of the first n bytes.
quint8 Sum8(const QByteArray &bytes, int n);
// True when the frame has the length, start byte, end byte and sum of an adapter frame.
bool IsWellFormedFrame(const QByteArray &frame, int length);

} // namespace fuzz
