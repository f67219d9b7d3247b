#!/usr/bin/env python3
"""Writes every character beyond ASCII that the given source and question files hold, for pyftsubset."""
import re
import sys

out, sources = sys.argv[1], sys.argv[2:]
chars = set()
for path in sources:
    with open(path, encoding="utf-8", errors="ignore") as f:
        text = f.read()
    chars.update(c for c in text if ord(c) > 0x7E)
    # Question files may spell characters as \uXXXX escapes.
    if path.endswith(".json"):
        chars.update(chr(int(m.group(1), 16)) for m in re.finditer(r"\\u([0-9a-fA-F]{4})", text))
with open(out, "w", encoding="utf-8") as f:
    f.write("".join(sorted(chars)) or " ")
