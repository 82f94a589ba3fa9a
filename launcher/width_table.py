#!/usr/bin/env python3
"""Writes the launcher's table of character widths into zelk_main.cpp.

From Unicode's data (Debian package unicode-data): two columns for East
Asian Wide and Fullwidth, none for combining marks (Mn, Me) and for the
invisible format characters (Cf, except the soft hyphen and the
Prepended_Concatenation_Mark characters, which show). Everything else takes
one column, so only the ranges of the other two are kept.

    launcher/width_table.py [--check] [unicode-data-folder]

With --check it writes nothing and ends with 1 if the source's lines differ
from the ones it would write.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "zelk_main.cpp")
BEGIN = "// BEGIN generated lines: columns other than one."
END = "// END generated lines (launcher/width_table.py)."
HEADER = [
    BEGIN + " Edit nothing up to END;",
    "// regenerate with launcher/width_table.py, which launcher_width_table_test",
    "// runs to compare.",
]


def read_property(path):
    """Every code point's value: the @missing defaults, then the listed ones."""
    values = [""] * 0x110000
    pattern = re.compile(r"([0-9A-F]+)(?:\.\.([0-9A-F]+))?\s*;\s*([^\s#;]+)")
    with open(path, encoding="utf-8") as data:
        for line in data:
            if line.startswith("# @missing: "):
                line = line[len("# @missing: "):]
            elif line.startswith("#"):
                continue
            match = pattern.match(line)
            if not match:
                continue
            first = int(match.group(1), 16)
            last = int(match.group(2) or match.group(1), 16)
            for c in range(first, last + 1):
                values[c] = match.group(3)
    return values


def ranges(selected):
    """Runs of consecutive code points, as (first, last) pairs."""
    runs = []
    for c in selected:
        if runs and runs[-1][1] == c - 1:
            runs[-1][1] = c
        else:
            runs.append([c, c])
    return runs


def table(name, runs):
    lines = ["const unsigned %s[] = {" % name]
    pairs = ["0x%X, 0x%X," % (first, last) for first, last in runs]
    for i in range(0, len(pairs), 6):
        lines.append("    " + " ".join(pairs[i:i + 6]))
    lines.append("};")
    return lines


def main():
    arguments = sys.argv[1:]
    check = arguments[:1] == ["--check"]
    if check:
        arguments = arguments[1:]
    folder = arguments[0] if arguments else "/usr/share/unicode"
    width = read_property(os.path.join(folder, "extracted", "DerivedEastAsianWidth.txt"))
    category = read_property(os.path.join(folder, "extracted", "DerivedGeneralCategory.txt"))
    properties = read_property(os.path.join(folder, "PropList.txt"))
    with open(os.path.join(folder, "ReadMe.txt"), encoding="utf-8") as readme:
        version = re.search(r"Version (\d+\.\d+\.\d+)", readme.read())
    zero, wide = [], []
    for c in range(0x110000):
        if 0xD800 <= c <= 0xDFFF:
            continue
        shows = c == 0xAD or properties[c] == "Prepended_Concatenation_Mark"
        if category[c] in ("Mn", "Me") or (category[c] == "Cf" and not shows):
            zero.append(c)
        elif width[c] in ("W", "F"):
            wide.append(c)
    generated = HEADER + [
        "// From Unicode %s's data: pairs of first and last code point." %
        (version.group(1) if version else "(unknown version)"),
        "// clang-format off",
    ]
    generated += table("kZeroWidth", ranges(zero))
    generated += table("kDoubleWidth", ranges(wide))
    generated += ["// clang-format on", END]

    with open(SOURCE, encoding="utf-8", newline="") as source:
        text = source.read()
    start = text.index(BEGIN)
    end = text.index(END) + len(END)
    wanted = text[:start] + "\n".join(generated) + text[end:]
    if check:
        if wanted != text:
            print("%s: the generated lines differ from launcher/width_table.py's; "
                  "run it to regenerate them" % SOURCE)
            return 1
        print("the generated lines match launcher/width_table.py's")
        return 0
    text = wanted
    with open(SOURCE, "w", encoding="utf-8", newline="") as source:
        source.write(text)


if __name__ == "__main__":
    sys.exit(main())
