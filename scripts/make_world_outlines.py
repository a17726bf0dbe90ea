#!/usr/bin/env python3
"""Writes the world outlines file the great-circle map reads.

Usage: make_world_outlines.py COUNTRIES.shp OUT.txt

The input is Natural Earth's 1:110m countries shapefile (public domain), as
Debian's python3-geopandas carries it in
/usr/lib/python3/dist-packages/geopandas/datasets/naturalearth_lowres/.
Only the standard library is used: the shapefile's polygons and the .dbf
columns name, iso_a3 and continent are read by hand.

Output, one country after another:
  C<TAB>iso_a3<TAB>continent<TAB>name
  R<TAB>lon,lat lon,lat ...      one line per ring, degrees EAST positive, 2 decimals
"""
import struct
import sys


def read_dbf(path):
    with open(path, "rb") as f:
        data = f.read()
    count, header_len, record_len = struct.unpack("<IHH", data[4:12])
    fields = []
    pos = 32
    while data[pos] != 0x0D:
        name = data[pos:pos + 11].split(b"\0", 1)[0].decode("ascii").lower()
        length = data[pos + 16]
        fields.append((name, length))
        pos += 32
    rows = []
    for i in range(count):
        rec = data[header_len + i * record_len:header_len + (i + 1) * record_len]
        off = 1  # deletion flag
        row = {}
        for name, length in fields:
            row[name] = rec[off:off + length].decode("utf-8", "replace").strip()
            off += length
        rows.append(row)
    return rows


def read_shp(path):
    with open(path, "rb") as f:
        data = f.read()
    pos = 100
    shapes = []
    while pos + 8 <= len(data):
        _, length = struct.unpack(">ii", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + 2 * length]
        pos += 8 + 2 * length
        shape_type = struct.unpack("<i", body[:4])[0]
        if shape_type != 5:
            shapes.append([])
            continue
        nparts, npoints = struct.unpack("<ii", body[36:44])
        parts = list(struct.unpack("<%di" % nparts, body[44:44 + 4 * nparts]))
        pts_off = 44 + 4 * nparts
        pts = [struct.unpack("<dd", body[pts_off + 16 * k:pts_off + 16 * k + 16])
               for k in range(npoints)]
        rings = []
        for k, start in enumerate(parts):
            end = parts[k + 1] if k + 1 < nparts else npoints
            rings.append(pts[start:end])
        shapes.append(rings)
    return shapes


def main():
    shp = sys.argv[1]
    rows = read_dbf(shp[:-4] + ".dbf")
    shapes = read_shp(shp)
    out = ["# World outlines: Natural Earth 1:110m countries (public domain),",
           "# from Debian's python3-geopandas naturalearth_lowres; made by",
           "# scripts/make_world_outlines.py. Longitudes east positive."]
    for row, rings in zip(rows, shapes):
        if not rings:
            continue
        out.append("C\t%s\t%s\t%s" % (row.get("iso_a3", ""), row.get("continent", ""),
                                       row.get("name", "")))
        for ring in rings:
            out.append("R\t" + " ".join("%.2f,%.2f" % (x, y) for x, y in ring))
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
