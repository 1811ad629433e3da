#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/seed-*), from the frames,
files and texts that the tests use as fixtures. Run it again after changing an input layout; the
fuzzer's own finds are kept beside the seeds by tools/fuzz.sh --keep."""

import os
import struct
import sys

ROOT = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(ROOT)


def write(target, name, data):
    folder = os.path.join(ROOT, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'seed-' + name), 'wb') as f:
        f.write(data)


def h(text):
    return bytes.fromhex(text.replace(' ', ''))


def seal(body, length):
    f = bytearray(length)
    f[0] = 0xEA
    f[1:1 + len(body)] = body[:length - 3]
    f[length - 2] = sum(f[:length - 2]) & 0xFF
    f[length - 1] = 0x90
    return bytes(f)


def frame20(command, fmt, ident, data=b'', length_byte=8):
    body = bytes([command, fmt, 0]) + struct.pack('>I', ident) + data.ljust(8, b'\0') + bytes([length_byte, 0])
    return seal(body, 20)


def frame24(command, ident_le, data=b''):
    body = bytes([command, 0, 0]) + ident_le + data.ljust(8, b'\0')
    return seal(body, 24)


# --- deframer: mode byte, piece seed, stream ------------------------------------------------------
a = frame20(0x10, 0x01, 0x149)
b = frame20(0x11, 0x01, 0x288, h('0102030405060708'))
c = frame20(0x11, 0x01, 0x18A)
old = seal(bytes([0x10, 0, 0]) + h('49010000'), 24)
bad = bytearray(a)
bad[18] ^= 1
inner = frame20(0x11, 0x01, 0x18A, h('0090'))
straddling = a[:10] + inner[:10]
write('fuzz_resolve', 'new-frames', bytes([0x00, 0x11]) + a + b + c[:5])
write('fuzz_resolve', 'new-garbage-and-bad-sum', bytes([0x02, 0x07]) + h('010203') + bytes(bad) + b + h('EAEA00EA') + a)
write('fuzz_resolve', 'new-hidden-start', bytes([0x00, 0x30]) + straddling + inner[10:] + b)
write('fuzz_resolve', 'old-frames', bytes([0x01, 0x05]) + h('55') + old + old)
write('fuzz_resolve', 'old-fed-new', bytes([0x03, 0x09]) + a + b + old)

# --- routers: flags, kind, events (0: frame, 10: transfer, 11: display update, 12: time out) -------
def ev_frame20(command, fmt, ident, data=b'', length_byte=8):
    return bytes([0]) + frame20(command, fmt, ident, data, length_byte)[1:17]


def ev_frame24(command, ident_le, data=b''):
    return bytes([0]) + frame24(command, ident_le, data)[1:21]


def ev_transfer(size, seed=1):
    return bytes([10]) + struct.pack('>H', size) + bytes([seed])


reads = b''.join([
    ev_frame20(0x11, 0x01, 0x149, h('0003')),
    ev_frame20(0x11, 0x01, 0x18A, h('0000001000200001')),
    ev_frame20(0x11, 0x01, 0x110, h('01020315')),
    ev_frame20(0x11, 0x01, 0x280, h('00'), 0),
    ev_frame20(0x20, 0x01, 0, h('03')),
    ev_frame20(0x29, 0x00, 0x01),
    ev_frame20(0xE6, 0x01, 0),
    ev_frame20(0x14, 0x01, 0),
    ev_frame20(0x11, 0x01, 0x118A, h('0000001000200001')),
    ev_frame20(0x11, 0x01, 0x2A2, h('11223344')),
    ev_frame20(0x11, 0x01, 0xFFFFFFFF, h('02010005')),
])
write('fuzz_router20', 'reads', bytes([0x02, 0x01]) + reads)
write('fuzz_router20', 'reads-second-controller', bytes([0x01, 0x01]) + reads)

raw = ev_transfer(40) + b''.join(ev_frame20(0x11, 0x01, x) for x in [0x06, 0x08, 0x08, 0x08, 0x06, 0x08, 0x08, 0x0A]) + bytes([12])
write('fuzz_router20', 'raw-transfer', bytes([0x00, 0x01]) + raw)
dongle = ev_transfer(24) + b''.join(ev_frame20(cmd, 0x01, 0x06 if cmd == 0xE1 else 0x08 if cmd == 0xE3 else 0x0A) for cmd in [0xE1, 0xE3, 0xE3, 0xE3, 0xE5])
write('fuzz_router20', 'adapter-transfer', bytes([0x00, 0x03]) + dongle)
isp = ev_transfer(30) + b''.join([
    ev_frame20(0x11, 0x00, 0x582, h('6001500100000000')),
    ev_frame20(0x11, 0x00, 0x772, h('0000000000000000')),
    ev_frame20(0x11, 0x00, 0x772, h('0500000000000000')),
    ev_frame20(0x11, 0x00, 0x582, h('60501F0100000000')),
    ev_frame20(0x11, 0x00, 0x582, h('2000000000000000')),
    ev_frame20(0x11, 0x00, 0x582, h('3000000000000000')),
    ev_frame20(0x11, 0x00, 0x582, h('2000000000000000')),
    ev_frame20(0x11, 0x00, 0x582, h('3000000000000000')),
    ev_frame20(0x11, 0x00, 0x582, h('8000000000000605')),
    ev_frame20(0x11, 0x00, 0x702, h('0000000000000000')),
]) + bytes([12])
write('fuzz_router20', 'isp-k9', bytes([0x00, 0x08]) + isp)
dravo = ev_transfer(20) + b''.join([
    ev_frame20(0x11, 0x00, 0x582, h('4F00200901000000')),
    ev_frame20(0x11, 0x00, 0x762, h('0000000000000000')),
    ev_frame20(0x11, 0x00, 0x702, h('7F00000000000000')),
    ev_frame20(0x11, 0x00, 0x582, h('4F00200902000000')),
    ev_frame20(0x11, 0x00, 0x582, h('4F511F0100000000')),
    ev_frame20(0x11, 0x00, 0x582, h('4F571F0100000000')),
    ev_frame20(0x11, 0x00, 0x582, h('60511F0100000000')),
    ev_frame20(0x11, 0x00, 0x702, h('0500000000000000')),
    ev_frame20(0x11, 0x00, 0x582, h('4F571F0102000000')),
    ev_frame20(0x11, 0x00, 0x582, h('60501F0100000000')),
    ev_frame20(0x11, 0x00, 0x582, h('2000000000000000')),
])
write('fuzz_router20', 'isp-2', bytes([0x00, 0x09]) + dravo)
zell = ev_transfer(16) + b''.join([
    ev_frame20(0x11, 0x00, 0x706, h('0500000000000000')),
    ev_frame20(0x11, 0x00, 0x776, h('0000000000000000')),
    ev_frame20(0x11, 0x00, 0x776, h('0500000000000000')),
    ev_frame20(0x11, 0x00, 0x5F6, h('60501F0100000000')),
    ev_frame20(0x11, 0x00, 0x5F6, h('2000000000000000')),
])
write('fuzz_router20', 'isp-k47', bytes([0x00, 0x0A]) + zell)


def display(code, data):
    return ev_frame20(0x11, 0x01, 0x17860000 + code * 0x200, data)


velk = bytes([11]) + h('00000024') + struct.pack('>H', 36) + b''.join([
    ev_frame20(0x11, 0x01, 0x17860200, h('00')),
    ev_frame20(0x11, 0x01, 0x17860200, h('01')),
    ev_frame20(0x11, 0x01, 0x17860C00, h('0100')),
    ev_frame20(0x11, 0x01, 0x17860C00, h('0200')),
    ev_frame20(0x11, 0x01, 0x17860C00, h('0300')),
    ev_frame20(0x11, 0x01, 0x17860200, h('03')),
    ev_frame20(0x11, 0x01, 0x17860200, h('04')),
]) + bytes([12])
write('fuzz_router20', 'display-update', bytes([0x00, 0x0C]) + velk)

reads24 = b''.join([
    ev_frame24(0xF1, h('FFFFFFFF')),
    ev_frame24(0xF3, h('00000000'), h('0201000500000000')),
    ev_frame24(0x20, h('49010000'), h('0003')),
    ev_frame24(0x20, h('8A010000'), h('0000001000200001')),
    ev_frame24(0x20, h('88020000'), h('0102030405060708')),
    ev_frame24(0x20, h('02070000')),
])
write('fuzz_router24', 'reads', bytes([0x00, 0x01]) + reads24)
raw24 = ev_transfer(64) + b''.join(ev_frame24(0x20, bytes([x, 0, 0, 0])) for x in [0x06, 0x08, 0x08, 0x08, 0x06, 0x08, 0x0A]) + bytes([12])
write('fuzz_router24', 'raw-transfer', bytes([0x00, 0x01]) + raw24)
bms24 = ev_transfer(48) + b''.join(ev_frame24(cmd, bytes([x, 0, 0, 0])) for cmd, x in [(0xE1, 0x16), (0xE3, 0x18), (0xE3, 0x18), (0xE3, 0x18), (0xE5, 0x1A)])
write('fuzz_router24', 'battery-transfer', bytes([0x00, 0x02]) + bms24)

# --- serial.dat: QDataStream (Qt 5.0) of port name, parity, baud, data bits, stop bits, code, flow --
def qstring(s):
    raw = s.encode('utf-16-be')
    return struct.pack('>I', len(raw)) + raw


def serial(port, parity, baud, data_bits, stop_bits, code, flow):
    return qstring(port) + struct.pack('>iiii', parity, baud, data_bits, stop_bits) + struct.pack('>I', len(code)) + code + struct.pack('>i', flow)


write('fuzz_serialdat', 'simulator', serial('/tmp/ttyTorvaneSim', 0, 115200, 8, 1, b'\x03', 0))
write('fuzz_serialdat', 'com-port', serial('COM3', 2, 9600, 7, 2, b'\x04', 1))
write('fuzz_serialdat', 'no-code', serial('', 0, 0, 0, 0, b'', 0))
write('fuzz_serialdat', 'short', serial('COM3', 0, 115200, 8, 1, b'\x03', 0)[:-2])

# --- quve.pri ----------------------------------------------------------------------------------------
def options(flags, tag='51565545', lead='0000EA90'):
    return h(lead) + bytes(1 if c == '1' else 0 for c in flags) + h(tag)


write('fuzz_optionsfile', 'none', options('000000000'))
write('fuzz_optionsfile', 'all', options('111111111'))
write('fuzz_optionsfile', 'dual', options('000001000'))
write('fuzz_optionsfile', 'bad-tag', options('111111111', '51565546'))
write('fuzz_optionsfile', 'little-endian', options('111111111', lead='90EA0000'))
write('fuzz_optionsfile', 'short', options('111111111')[:12])

# --- config.cnf --------------------------------------------------------------------------------------
write('fuzz_configcnf', 'initial', b'iPH=1')
write('fuzz_configcnf', 'lines', b'iPH=3\nother=2\n')
write('fuzz_configcnf', 'crlf-blanks', b'x=1\r\niPH = 5 \r\niPH=4\r\n')
write('fuzz_configcnf', 'chained', b'a=iPH=5=iPH=3\n')
write('fuzz_configcnf', 'latin1', 'Name=Temp \xb0C\niPH=5\n'.encode('latin-1'))

# --- torvane.ini ---------------------------------------------------------------------------------------
for name in ['torvane.ini.example', 'tools/sim/demo-torvane.ini']:
    with open(os.path.join(REPO, name), 'rb') as f:
        write('fuzz_installsettings', os.path.basename(name), f.read())
all_settings = '\n'.join([
    '[access]', 'root_code=1234#5', 'unlock_code=654321',
    '[guards]', 'clear=C1', 'error_memory=E1', 'drive=D1 D2 D3 D4', 'defaults=DF DE DD DC',
    'wake=A1 A2 A3 A4', 'shutdown=B1 B2 B3 B4', 'lock=C1 C2 C3 C4', 'ship_mode=SHIP',
    'maker_tag=TAGT', 'jump_tag=TAGTAG12', 'enter=E1 E2 E3 E4', 'velk_jump=F1 F2 F3 F4',
    'direct_marker=5A', 'iq_tag=IQTG', 'service_a=AA', 'service_b=BB',
    'autolearn=A5 A6 A7 A8', 'test=7E', 'assist_marker=76',
    'write_general=71', 'write_motor=72', 'write_soc=73', 'write_remaining=74', 'write_filter_ratio=75',
    'display_start=11 12 13 14 15 16 17 18', 'display_end=21 22 23 24 25 26 27 28',
    '[hidden]', 'key_sequence=65,66,67,68,69,70,71,72,73,74',
    '[report]', 'recipient=service@example.invalid',
    '[rsa]', 'public_key=keys/public.pem', 'private_key=keys/private.pem',
    '[app]', 'user_level=0', 'debug_level=2',
    '[ports]', 'extra=/tmp/ttyTorvaneSim:00000QUVECAN, /dev/ttyUSB9',
]) + '\n'
write('fuzz_installsettings', 'all-settings', all_settings.encode())
write('fuzz_installsettings', 'malformed', b'[access]\nroot_code=12345\n[guards]\nclear=0xC1\nwake=A1 A2\n'
      b'[hidden]\nkey_sequence=0x41,"66",67\n[report]\nrecipient=a@b.c?cc=x\n')

# --- JSON configuration files ----------------------------------------------------------------------------
section_a = '{"A1": {"Name": "Temp \u00b0C \u2014 max", "Wheel": "27.5"}}'
write('fuzz_jsonfile', 'saved', ('{\n    "A": %s,\n    "B": {"B1": {"Mode 1 Iph limit": "12"}},\n    "C": {"C1": {}},\n'
                                 '    "Version": {"FW version": "01.02.03.04", "Torvane version": "Torvane V1.0.61.1"}\n}\n'
                                 % section_a).encode())
write('fuzz_jsonfile', 'with-ex', b'{"A": {"A1": {}}, "Ex": {"MOPCL": 3}, "Version": {}}')
write('fuzz_jsonfile', 'sections-not-objects', b'{"A": [1, 2], "B": "text", "C": null}')
write('fuzz_jsonfile', 'not-object', b'[{"A": {}}]')
write('fuzz_jsonfile', 'broken', b'{"A": {"A1": {"Name": "x"}')

# --- pages: the demo bike's answers (tools/sim/scenarios/demo.json) as records ---------------------
import json
import re

with open(os.path.join(REPO, 'tools', 'sim', 'scenarios', 'demo.json')) as f:
    demo = json.load(f)


def demo_value(text):
    if text.startswith('text:'):
        return text[5:].encode('latin-1')[:8].ljust(8, b'\0')
    return bytes.fromhex(text.replace(' ', ''))[:8].ljust(8, b'\0')


# The identifiers each page reads (comm/RoutingTable.cpp), with the second controller's forms.
routing = open(os.path.join(REPO, 'comm', 'RoutingTable.cpp')).read()
rows = re.findall(r'\{\{([^}]*)\}, Twin::(\w+), \w+, ([\w |0]+), ([\w |0]+), Special', routing)


def routed(letter):
    ids = []
    for id_list, twin, always, gated in rows:
        if letter in re.findall(r'\w', always + ' ' + gated):
            for i in re.findall(r'0x[0-9A-Fa-f]+', id_list):
                ids.append(int(i, 16))
    return ids


def record_events(ids, index_filter=None):
    out = b''
    for key, text in demo['values'].items():
        if key.startswith('_') or not isinstance(text, str):
            continue
        ident = int(key.split('#')[0], 16)
        if ident in ids or (ident & ~0x1000) in ids:
            out += bytes([10]) + struct.pack('>I', ident) + demo_value(text)
    return out


for page, letter in [('service', 'S'), ('assistance', 'A'), ('riding', 'R'), ('basic', 'B'), ('update', 'U')]:
    events = record_events(routed(letter))
    target = 'fuzz_page_' + page
    write(target, 'demo-answers', bytes([0x00, 12, 14]) + events + bytes([15, 13]))
    write(target, 'demo-answers-second-controller', bytes([0x05, 12]) + events + bytes([14, 13]))
    write(target, 'short-and-foreign', bytes([0x02, 11, 3]) + b'\x14\x00\x00' + bytes([11, 11]) + bytes(11)
          + bytes([10]) + h('00000777') + h('0011223344556677') + bytes([12, 13, 12]))

# A run on the update page: a plain controller image loaded, Start, the demo bike's answers, the
# transfer's progress and its end.
body = bytes((ord('a') + i % 26) for i in range(200)) + b'R48V2403'
update_run = (bytes([0x01, 16, 0, 0]) + struct.pack('>H', len(body)) + body + bytes([17])
              + record_events(routed('U')) + bytes([19, 1, 19, 0, 20, 8]) + h('0000000000000000') + bytes([23, 0]))
write('fuzz_page_update', 'run', update_run)

# --- configuration sections: the page's own section as it saves it, changed by the input ------------
for section in 'abc':
    target = 'fuzz_section_' + section
    write(target, 'as-saved', b'')
    write(target, 'values-changed', bytes([0x00]) + bytes([3, 4, 5, 6, 7, 8, 9, 0]) * 8)
    write(target, 'whole-text', bytes([0xA5]) + ('{"%s": {"%s1": {"x": "1"}}, "A": {"A3": {"Phase current limit": "0.5"}}}'
                                                  % (section.upper(), section.upper())).encode())

# --- firmware images and path.dat (the update page's test fixtures: counting bytes, version tails) -
def firmware(ext_index, kind, flags, size_index, device, body):
    return bytes([ext_index, kind + 1, flags, size_index, 0, len(device)]) + device + body


counting = bytes((ord('a') + i % 26) for i in range(200))
write('fuzz_firmware', 'plain-controller', firmware(0, 0, 0, 0, b'01020315A4C', counting + b'01020315'))
write('fuzz_firmware', 'encrypted-controller', firmware(1, 0, 2, 0, b'0102031A4CX', counting + b'0102A34C'))
write('fuzz_firmware', 'mc-bin-generation-r', firmware(2, 0, 1, 3, b'R48V2403A1C', counting))
write('fuzz_firmware', 'battery', firmware(3, 1, 0, 0, b'B1', counting[:101]))
write('fuzz_firmware', 'adapter-main-code', firmware(4, 2, 4, 13, b'UN01', b'UN01020304' * 20))
write('fuzz_firmware', 'display', firmware(5, 11, 0, 0, b'', counting[:64]))


def path_dat(text):
    raw = text.encode('utf-16-be')
    return struct.pack('>I', len(raw)) + raw


write('fuzz_pathdat', 'windows-path', path_dat('C:/fw/motor.m2_bin'))
write('fuzz_pathdat', 'empty', path_dat(''))
write('fuzz_pathdat', 'null', b'\xff\xff\xff\xff')
write('fuzz_pathdat', 'trailing', path_dat('/home/tech/fw.bin') + b'\0')

print('seed corpora written to', os.path.join(ROOT, 'corpus'), file=sys.stderr)
