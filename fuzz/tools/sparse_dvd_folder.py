#!/usr/bin/env python3
"""Writes a VIDEO_TS folder as the dvd_navigation target's sparse input:
records of (u8 file, u32 LE offset, u16 LE length, bytes) for the non-zero
runs of each file, so a seed holds only the bytes that matter. Runs closer
than GAP zero bytes are merged. The file numbers follow the target's list.

usage: sparse_dvd_folder.py VIDEO_TS_DIR OUTPUT
"""
import os
import struct
import sys

FILES = ["VIDEO_TS.IFO", "VIDEO_TS.BUP", "VIDEO_TS.VOB", "VTS_01_0.IFO",
         "VTS_01_0.BUP", "VTS_01_0.VOB", "VTS_01_1.VOB", "VTS_02_0.IFO"]
GAP = 8
MAX_RECORD = 0xFFFF


def runs(data):
    start = None
    zeros = 0
    for index, byte in enumerate(data):
        if byte:
            if start is None:
                start = index
            zeros = 0
        elif start is not None:
            zeros += 1
            if zeros > GAP:
                yield start, index - zeros + 1
                start = None
    if start is not None:
        yield start, len(data) - zeros


def main():
    folder, output = sys.argv[1], sys.argv[2]
    with open(output, "wb") as out:
        for number, name in enumerate(FILES):
            path = os.path.join(folder, name)
            if not os.path.exists(path):
                continue
            data = open(path, "rb").read()
            # The last byte marks the file's full length.
            ends = list(runs(data)) or [(len(data) - 1, len(data))]
            if ends[-1][1] < len(data):
                ends.append((len(data) - 1, len(data)))
            for start, end in ends:
                for at in range(start, end, MAX_RECORD):
                    chunk = data[at:min(end, at + MAX_RECORD)]
                    out.write(struct.pack("<BIH", number, at, len(chunk)) + chunk)


if __name__ == "__main__":
    main()
