#pragma once
// The installation file ("torvane.ini") of a test: made-up values for every code, guard, key file
// and address the program reads, written and loaded in one step. A test leaves out what it needs
// missing (SettingsWithout) and checks that nothing is sent and the setting is named.
//
// The values are distinct bytes, so that a byte in the wrong place shows:
//   [access]  root_code=1234#5  unlock_code=654321
//   [guards]  clear=C1 error_memory=E1 drive=D1 D2 D3 D4 defaults=DF DE DD DC wake=A1 A2 A3 A4
//             shutdown=B1 B2 B3 B4 lock=C1 C2 C3 C4 ship_mode=SHIP maker_tag=TAGT jump_tag=TAGTAG12
//             enter=E1 E2 E3 E4 velk_jump=F1 F2 F3 F4 direct_marker=5A iq_tag=IQTG service_a=AA
//             service_b=BB autolearn=A5 A6 A7 A8 test=7E assist_marker=76
//             write_general=71 write_motor=72 write_soc=73 write_remaining=74 write_filter_ratio=75
//             display_start=11 12 13 14 15 16 17 18 display_end=21 22 23 24 25 26 27 28
//   [hidden]  key_sequence=65,...,74 (the keys A to J)
//   [report]  recipient=service@example.invalid
//   [rsa]     public_key=keys/public.pem private_key=keys/private.pem (relative to the file; the
//             files themselves are the test's to write, e.g. with WriteKeyPair)
//
// Lines are "key=value" under "[section]" lines; a key is named by its short name ("clear",
// "public_key") or its full name ("guards/clear", "rsa/public_key").

#include <QString>
#include <QStringList>

namespace testsupport {

// Every setting above, as the lines of an installation file.
QStringList AllSettings();

// All settings but those named.
QStringList SettingsWithout(const QStringList &keys);
QStringList SettingsWithout(const QString &key);
QStringList SettingsWithout(const char *key);

// Every setting but those left out, at a user level, with an extra port (the simulator's pty) when
// given.
QStringList Installation(int level, const QString &port = QString(), const QStringList &without = {});

// Writes the lines as the installation file at path and loads it into InstallSettings; false when
// the file cannot be written.
bool LoadSettings(const QString &path, const QStringList &lines);

// A fresh RSA key pair of `bits` bits made with the openssl command-line tool: the private key
// PKCS#1 PEM, owner only; the public key SubjectPublicKeyInfo PEM. False when the tool fails.
bool MakeKeyPair(const QString &privatePath, const QString &publicPath, int bits);

// A fresh RSA key pair of the firmware image format (1024 bits; the private key PKCS#1 PEM, owner
// only; the public key SubjectPublicKeyInfo PEM) made with the openssl command-line tool, written
// as the files the installation above names, beside iniPath ("keys/public.pem", "keys/private.pem").
// False when the tool fails. Make one per test case that needs it.
bool WriteKeyPair(const QString &iniPath);

} // namespace testsupport
