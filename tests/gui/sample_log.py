"""Log files of any length in the shape the program writes, for the window
checks and the window benchmark: many countries, bands and modes, calls that
repeat as in a real log, oldest contact first."""

import random

_PREFIXES = ("DL", "DK", "G", "M", "F", "I", "EA", "OH", "SM", "LA", "OK", "SP", "UA", "UR", "YO",
             "LZ", "9A", "S5", "HA", "OE", "HB9", "ON", "PA", "K", "W", "N", "VE", "JA", "VK", "ZL",
             "PY", "LU", "ZS", "4X", "VU")
_HZ = ("1830000", "3550000", "7030000", "10120000", "14070000", "18080000", "21070000",
       "24900000", "28070000", "50100000")
_MODES = ("CW", "SSB", "BPSK31", "RTTY", "FM")


def record(i, rng):
    """Record i of a log: 26 fields, each followed by ';'."""
    call = rng.choice(_PREFIXES) + str(rng.randrange(10)) + \
        "".join(chr(65 + rng.randrange(26)) for _ in range(1 + rng.randrange(3)))
    day = i // 40
    stamp = "%04d%02d%02d%02d%02d00" % (2005 + day // 336, 1 + day // 28 % 12, 1 + day % 28,
                                        i % 24, i % 60)
    fields = [""] * 26
    fields[0] = "ZZ9ZZ"
    fields[1] = call
    fields[2] = stamp
    fields[3] = "0"
    fields[6] = rng.choice(_HZ)
    fields[7] = "0"
    fields[9] = rng.choice(_MODES)
    fields[10] = "599"
    fields[11] = "579"
    fields[14] = "Name"
    fields[15] = "Town"
    if rng.randrange(2):
        fields[21] = "JO62qm"
    return "".join(f + ";" for f in fields)


def write_log(path, count, seed=42):
    """Writes a log of count contacts; returns the records' lines."""
    rng = random.Random(seed)
    lines = [record(i, rng) for i in range(count)]
    with open(path, "w", encoding="ascii", newline="\n") as f:
        for line in lines:
            f.write(line + "\n")
    return lines
