#!/usr/bin/env python3
"""Copies an SVG picture with the Open Sans faces its texts use embedded, cut down to their characters.

A browser draws an SVG picture in isolation, with no fonts but its own and those the file carries: so that
the picture looks as it does drawn at build time, it carries them.
usage: svg_fonts.py IN.svg OUT.svg FONT_DIR
"""
import base64
import io
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

source, target, font_dir = sys.argv[1:4]
with open(source, encoding="utf-8") as f:
    svg = f.read()

# The characters of every text; the weights any element asks for (400 when a text asks for none).
chars = set("".join(re.sub(r"<[^>]*>", "", m) for m in re.findall(r"<text\b[^>]*>(.*?)</text>", svg, re.S)))
chars.discard("\n")
weights = set(re.findall(r'font-weight="(\d+)"', svg)) or {"400"}
files = {"400": "OpenSans-Regular.ttf", "600": "OpenSans-Semibold.ttf", "700": "OpenSans-Bold.ttf"}

faces = []
if chars and "Open Sans" in svg:
    for weight in sorted(weights):
        font = TTFont(f"{font_dir}/{files.get(weight, files['400'])}")
        options = subset.Options()
        options.hinting = False
        options.layout_features = ["kern"]
        options.name_IDs = [0, 1, 2, 13, 14]  # Copyright, family, style and the licence.
        cutter = subset.Subsetter(options)
        cutter.populate(text="".join(sorted(chars)))
        cutter.subset(font)
        data = io.BytesIO()
        font.save(data)
        encoded = base64.b64encode(data.getvalue()).decode("ascii")
        faces.append(f'@font-face{{font-family:"Open Sans";font-weight:{weight};'
                     f'src:url(data:font/ttf;base64,{encoded}) format("truetype")}}')

if faces:
    root = re.search(r"<svg\b[^>]*>", svg)
    svg = svg[:root.end()] + "<style>" + "".join(faces) + "</style>" + svg[root.end():]
with open(target, "w", encoding="utf-8") as f:
    f.write(svg)
