#!/usr/bin/env python3
"""Writes data/ziravor.ini from the record layouts in data/layouts/*.csv.

The file lines (data/layouts/filelines.csv) are checked but no section.

The CSV files are the one source of the record layouts; the ini is what the
library and the gateway read. Run it after every change of a layout:
    scripts/gen_ziravor.py            (writes data/ziravor.ini)
    scripts/gen_ziravor.py --check    (fails when data/ziravor.ini is stale)
"""
import csv
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
LAYOUTS = ROOT / "data" / "layouts"
TARGET = ROOT / "data" / "ziravor.ini"
MAX_LINE = 509  # the profile reader splits longer lines
COUNT_TAGS = {"95", "382", "80090", "296"}
# The lines of the files korzgw writes: laid out beside the records, but no
# message, so no section of the profile.
FILE_LINES = "filelines.csv"


def rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        for lineno, row in enumerate(csv.reader(f), 1):
            if not row or row[0].startswith("#"):
                continue
            yield lineno, [c.strip() for c in row]


def fail(msg):
    sys.exit("gen_ziravor: " + msg)


def load_tags():
    tags = {}
    for lineno, row in rows(LAYOUTS / "tags.csv"):
        if len(row) < 4 or not row[0].isdigit():
            fail(f"tags.csv:{lineno}: expected tag,name,secret,meaning")
        if row[0] in tags:
            fail(f"tags.csv:{lineno}: tag {row[0]} listed twice")
        tags[row[0]] = row[1]
    return tags


def load_sections(tags):
    header, sections = [], {}
    for path in sorted(LAYOUTS.glob("*.csv")):
        # The tag list, the group items and the file lines are no sections.
        if path.name in ("tags.csv", "items.csv", FILE_LINES):
            continue
        for lineno, row in rows(path):
            where = f"{path.name}:{lineno}"
            name = row[0]
            if len(row) == 1:
                if name in sections:
                    fail(f"{where}: section {name} defined twice")
                sections[name] = []
                continue
            if len(row) != 5:
                fail(f"{where}: expected msgName,field,tag,first,last")
            field, tag, first, last = row[1], row[2], int(row[3]), int(row[4])
            if tags.get(tag) != field:
                fail(f"{where}: tag {tag} is {tags.get(tag)!r} in tags.csv, not {field!r}")
            if last < first:
                fail(f"{where}: last byte before first")
            col = (field, tag, first, last)
            if name == "*":
                header.append(col)
            else:
                sections.setdefault(name, []).append(col)
    return header, sections


def check_file_lines(tags):
    """The file lines' rows name their tags as tags.csv does, lie after one
    another without overlaps, and each item belongs to a laid-out line."""
    lines = {}
    for lineno, row in rows(LAYOUTS / FILE_LINES):
        where = f"{FILE_LINES}:{lineno}"
        if len(row) != 5:
            fail(f"{where}: expected msgName,field,tag,first,last")
        name, field, tag, first, last = row[0], row[1], row[2], int(row[3]), int(row[4])
        if tags.get(tag) != field:
            fail(f"{where}: tag {tag} is {tags.get(tag)!r} in tags.csv, not {field!r}")
        if first < 0 or last < first:
            fail(f"{where}: last byte before first")
        lines.setdefault(name, []).append((first, last, field))
    for name, cols in lines.items():
        if name.endswith(".item") and name[: -len(".item")] not in lines:
            fail(f"{FILE_LINES}: {name} is the item of no line")
        used = sorted(cols)
        for a, b in zip(used, used[1:]):
            if b[0] <= a[1]:
                fail(f"{FILE_LINES}: [{name}] {a[2]} and {b[2]} overlap")


def section_text(name, cols):
    used = sorted((c[2], c[3], c[0]) for c in cols)
    for a, b in zip(used, used[1:]):
        if b[0] <= a[1]:
            fail(f"[{name}] {a[2]} and {b[2]} overlap")
    tags = [c[1] for c in cols]
    if len(set(tags)) != len(tags):
        fail(f"[{name}] a tag stands twice")
    counts = [c for c in cols if c[1] in COUNT_TAGS]
    if counts and (counts[-1] is not cols[-1] or cols[-1][3] != max(c[3] for c in cols)):
        fail(f"[{name}] the count column must be the last and rightmost column")
    lines = [
        f"[{name}]",
        "; " + " ".join(c[0] for c in cols),
        "colName = " + ",".join(tags),
        "cobOffset = " + ",".join(f"{c[2]}-{c[3]}" for c in cols),
    ]
    for line in lines:
        if len(line) > MAX_LINE:
            fail(f"[{name}] line longer than {MAX_LINE} characters")
    return "\n".join(lines) + "\n"


def main():
    tags = load_tags()
    header, sections = load_sections(tags)
    check_file_lines(tags)
    text = (
        "; Record-layout profile: one section per message name, colName lists the\n"
        "; FIX tag of each column, cobOffset its first and last byte (from 0).\n"
        "; Written by scripts/gen_ziravor.py from data/layouts/*.csv; do not edit.\n"
    )
    for name, cols in sections.items():
        text += "\n" + section_text(name, header + cols)
    if "--check" in sys.argv:
        if TARGET.read_text(encoding="utf-8") != text:
            fail(f"{TARGET} is stale; run scripts/gen_ziravor.py")
        return
    TARGET.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
