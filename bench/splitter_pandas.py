"""The same split done with pandas, for comparison: python3 splitter_pandas.py rows|days FILE FOLDER VALUE"""
import itertools
import os
import sys

import pandas as pd


def header_lines(path):
    with open(path, encoding="utf-8", newline="") as f:
        lines = [line.rstrip("\r\n") for line in itertools.islice(f, 10)]
    return list(itertools.takewhile(lambda line: line.startswith(";"), lines))


def write_piece(folder, base, number, header, frame):
    path = os.path.join(folder, f"{base}_split{number}.csv")
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("".join(line + "\r\n" for line in header))
        frame.to_csv(f, header=False, index=False, lineterminator="\r\n",
                     date_format="%Y-%m-%d %H:%M:%S")


def main():
    mode, path, folder, value = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    header = header_lines(path)
    base = os.path.basename(path)[:-4]
    if mode == "rows":
        chunks = pd.read_csv(path, header=None, skiprows=len(header), chunksize=value)
        for number, chunk in enumerate(chunks, start=1):
            write_piece(folder, base, number, header, chunk)
        return
    frame = pd.read_csv(path, header=None, skiprows=len(header), parse_dates=[0])
    start = frame[0].min().normalize()
    end = frame[0].max()
    end = end if end == end.normalize() else end.normalize() + pd.Timedelta(days=1)
    if (end - start).days <= value:
        return
    ranges = (frame[0] - start) // pd.Timedelta(days=value) + 1
    for number, piece in frame.groupby(ranges, sort=True):
        write_piece(folder, base, int(number), header, piece)


if __name__ == "__main__":
    main()
