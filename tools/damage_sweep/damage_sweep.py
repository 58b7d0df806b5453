#!/usr/bin/env python3
"""Runs the game on damaged copies of its data and reports how each run ends.

A check by hand (not part of the test command): it takes the packed
"kelvane.bod" and "tex_sizes.cfg" of a build, makes about a hundred damaged
variants (a changed line in a shipped model, image headers that lie about
their size, huge size-table rows, truncated, zeroed and empty entries, a
broken archive directory, huge window sizes, XML that hides its depth, levels
whose numbers ask for huge sails, ropes and piles of bodies, effects without
a technique, named pipes and other non-regular files in place of its files, a
closed standard error ...), runs the game headless on
each in a folder of its own, asks it to stop with SIGTERM after a while, and
prints per case: how it ended (status or signal), whether it logged an
error, whether a sanitizer reported, its peak memory and how long it took to
end after SIGTERM.

Use the build made with AddressSanitizer and UndefinedBehaviorSanitizer:

    python3 tools/damage_sweep/damage_sweep.py --build build/test --jobs 6 --cores 2-7

A case passes when the game logs an error (or runs on unharmed) and ends
cleanly: no signal, no sanitizer report, a prompt end after SIGTERM, and a
peak memory within --memory-slack of the undamaged run, or, for a level
that asks for many objects (a case whose name starts "level:"), within
--memory-limit (2 GB, as any content must keep the game).
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

BANNER_SIZE = 64
ENTRY_SIZE = 264
NAME_SIZE = 256
TEX_RECORD = 268
TEX_PATH = 260

MODEL = "data\\models\\platform_4x4_tbn.x"
BALL = "data\\models\\marbleball_tbn.x"
MELTER = "data\\models\\melter_tbn.x"
SWITCH = "data\\models\\switch_tbn.x"
TEXTURES = "data\\levels\\skyworld\\textures\\"
FLOOR = TEXTURES + "floor.dds"
SKY = TEXTURES + "up.dds"
PARTICLE_BMP = TEXTURES + "particle\\spark.bmp"
PARTICLE_TGA = TEXTURES + "particle\\torch.tga"
PARTICLE_JPG = TEXTURES + "particle\\dust_zoom.jpg"
MENU = "data\\levels\\menu\\background.dds"
LEVEL_CFG = "data\\levels\\level5.cfg"
LEVEL_LVL = "data\\levels\\level5.lvl"
SOUND_XML = "data\\scripts\\setup\\sound.xml"
GAME_XML = "data\\scripts\\setup\\kv_game.xml"
SERVER_XML = "data\\scripts\\setup\\kv_server.xml"
EFFECT = "data\\shaders\\default\\main_lighting.fx"
WAV = "data\\sounds\\wood_creak.wav"
OGG = "data\\sounds\\music_level5.ogg"


# --- the archive ---------------------------------------------------------

def read_archive(data):
    count = struct.unpack_from("<I", data, BANNER_SIZE)[0]
    entries = []
    for i in range(count):
        at = BANNER_SIZE + 4 + i * ENTRY_SIZE
        name = data[at:at + NAME_SIZE].split(b"\0")[0].decode("latin-1")
        offset, size = struct.unpack_from("<II", data, at + NAME_SIZE)
        entries.append([name, data[offset:offset + size]])
    return data[:BANNER_SIZE], entries


def write_archive(banner, entries):
    directory = bytearray(banner + struct.pack("<I", len(entries)))
    at = BANNER_SIZE + 4 + ENTRY_SIZE * len(entries)
    for name, body in entries:
        directory += name.encode("latin-1").ljust(NAME_SIZE, b"\0")[:NAME_SIZE]
        directory += struct.pack("<II", at, len(body))
        at += len(body)
    return bytes(directory) + b"".join(body for _, body in entries)


class Files:
    """The working folder's files of one case, changed by the case."""

    def __init__(self, archive, tex_sizes):
        self.banner, self.entries = read_archive(archive)
        self.tex_sizes = tex_sizes
        self.settings = None
        self.raw_archive = None  # set to write these bytes instead of the entries
        self.special = {}  # working-folder file name -> "fifo", "dir" or a symlink target
        # "pipe": standard error a pipe whose reader has gone; "closed": no standard error
        self.closed_stderr = None

    def entry(self, name):
        for e in self.entries:
            if e[0] == name:
                return e
        raise KeyError(name)

    def change(self, name, fn):
        e = self.entry(name)
        e[1] = fn(e[1])

    def archive_bytes(self):
        if self.raw_archive is not None:
            return self.raw_archive
        return write_archive(self.banner, self.entries)


# --- damage --------------------------------------------------------------

def lines_of(body):
    return body.decode("latin-1").split("\n")


def join_lines(lines):
    return "\n".join(lines).encode("latin-1")


def x_line(pattern, replace, nth=0):
    """Replaces the nth line matching `pattern` (a regex) by `replace(line)`."""
    def fn(body):
        lines = lines_of(body)
        hits = [i for i, l in enumerate(lines) if re.search(pattern, l)]
        i = hits[min(nth, len(hits) - 1)]
        lines[i] = replace(lines[i])
        return join_lines(lines)
    return fn


def x_count_after(keyword, value):
    """The count line that follows `keyword` (or the vertex count for "Mesh")."""
    def fn(body):
        lines = lines_of(body)
        start = next(i for i, l in enumerate(lines) if keyword in l)
        i = next(j for j in range(start + 1, len(lines)) if re.fullmatch(r"\s*\d+;", lines[j]))
        lines[i] = re.sub(r"\d+", value, lines[i])
        return join_lines(lines)
    return fn


def x_header(fmt):
    return lambda body: body[:8] + fmt + body[12:]


def x_insert_top(text):
    return lambda body: body[:16] + b"\n" + text.encode() + b"\n" + body[16:]


def truncate(fraction):
    return lambda body: body[:int(len(body) * fraction)]


def zeroed(body):
    return bytes(len(body))


def empty(body):
    return b""


def put_u16(body, at, value):
    b = bytearray(body)
    struct.pack_into("<H", b, at, value)
    return bytes(b)


def put_u32(body, at, value, big=False):
    b = bytearray(body)
    struct.pack_into(">I" if big else "<I", b, at, value)
    return bytes(b)


def dds_size(w, h):
    return lambda body: put_u32(put_u32(body, 12, h), 16, w)


def bmp_size(w, h):
    return lambda body: put_u32(put_u32(body, 18, w), 22, h)


def tga_header_only(w, h):
    return lambda body: put_u16(put_u16(body[:18], 12, w), 14, h)


def jpeg_size(w, h):
    def fn(body):
        b = bytearray(body)
        i = 2
        while i + 9 < len(b):
            marker, length = b[i + 1], struct.unpack_from(">H", b, i + 2)[0]
            if marker in (0xC0, 0xC1, 0xC2):
                struct.pack_into(">HH", b, i + 5, h, w)
                return bytes(b)
            i += 2 + length
        raise ValueError("no frame header")
    return fn


def wav_data_size(value):
    def fn(body):
        at = body.find(b"data")
        return put_u32(body, at + 4, value)
    return fn


def xml_attribute(name, value):
    return lambda body: re.sub((name + r'="[^"]*"').encode(), (name + '="' + value + '"').encode(),
                               body, count=1)


def tex_rows(rows):
    out = b""
    for path, w, h in rows:
        out += path.encode("latin-1").ljust(TEX_PATH, b"\0")[:TEX_PATH] + struct.pack("<II", w, h)
    return out


def tex_row_size(path, w, h):
    """The row of `path` in the table gets the size w x h."""
    def fn(files):
        b = bytearray(files.tex_sizes)
        for at in range(0, len(b) - TEX_RECORD + 1, TEX_RECORD):
            if b[at:at + TEX_PATH].split(b"\0")[0].decode("latin-1") == path:
                struct.pack_into("<II", b, at + TEX_PATH, w, h)
        files.tex_sizes = bytes(b)
    return fn


def every_tex_row(w, h):
    def fn(files):
        b = bytearray(files.tex_sizes)
        for at in range(0, len(b) - TEX_RECORD + 1, TEX_RECORD):
            struct.pack_into("<II", b, at + TEX_PATH, w, h)
        files.tex_sizes = bytes(b)
    return fn


def set_tex_sizes(data):
    def fn(files):
        files.tex_sizes = data
    return fn


def entry(name, fn):
    return lambda files: files.change(name, fn)


def raw_archive(fn):
    def apply(files):
        files.raw_archive = fn(write_archive(files.banner, files.entries))
    return apply


def settings(show_tutorial, render_path, resolution, quality):
    def fn(files):
        files.settings = struct.pack("<Biii", show_tutorial, render_path, resolution, quality)
    return fn


def special_file(name, kind):
    """`name` in the working folder becomes a named pipe, a folder or a symlink."""
    def fn(files):
        files.special[name] = kind
    return fn


def closed_stderr(files):
    files.closed_stderr = "pipe"


def no_stderr(files):
    files.closed_stderr = "closed"


def after_prolog(text):
    """Puts `text` right after the XML declaration and the comments that open the file."""
    def fn(body):
        root = re.search(rb"<[A-Za-z]", body)
        return body[:root.start()] + text.encode("latin-1") + body[root.start():]
    return fn


# Constructs that the parser ends at a different '>' than a careless scan
# would, each followed by nesting far past the stack's depth.
DEPTH_HIDERS = [
    ("<?x>", "<?x>"),
    ("<?x ?>", "<?x ?>"),
    ("<!x>", "<!x>"),
    ("<!DOCTYPE x>", "<!DOCTYPE x>"),
    ("<!-- > -->", "<!-- > -->"),
    ("<![CDATA[>]]>", "<![CDATA[>]]>"),
    ("<h a='>'/>", "<h a='>'/>"),
    ('<h a=">"/>', '<h a=">"/>'),
    ("<h a=>/>", "<h a=>/>"),
    ("</h>", "</h>"),
    ("<?x '?>'>", "<?x '?>'>"),
    ('<!x ">">', '<!x ">">'),
    ("<h a='&#'>;'/>", "<h a='&#'>;'/>"),
    ("<!-- unterminated", "<!--"),
]
DEEP = "<a>" * 200000


def level_objects(text):
    """Puts `text` at the end of the level's object tree."""
    return lambda body: body.replace(b"</level>", text.encode("latin-1") + b"</level>")


def crates_at_one_point(count, first_id=20000, extra=""):
    return level_objects("".join(
        '<object mesh="wood_crate_medium.x" id="%d" pos_x="-10" pos_y="2.36" pos_z="-9.8"%s/>\n'
        % (first_id + i, extra) for i in range(count)))


def many_objects(count, line, first_id=20000):
    """`count` copies of an object line with %(id)d and %(other)d (the next copy's id)."""
    return level_objects("".join(line % {"id": first_id + i, "other": first_id + (i + 1) % count}
                                 for i in range(count)))


def sail(first_id, corners):
    ids = [first_id + i for i in range(4)]
    out = ""
    for k, (x, y, z) in enumerate(corners):
        head = ' first_fitpoint="true" mesh="cloth.x"' if k == 0 else ""
        following = ids[k + 1] if k < 3 else 0
        out += ('<object type="cloth_fitpoint" id="%d"%s next_fitpoint_id="%d" '
                'pos_x="%g" pos_y="%g" pos_z="%g"/>\n' % (ids[k], head, following, x, y, z))
    return out


def many_sails(count, first_id=30000):
    return level_objects("".join(
        sail(first_id + 4 * i, [(-11.2, 4.0, -20 - i * 0.01), (-9.2, 4.0, -20 - i * 0.01),
                                (-9.2, 2.6, -20 - i * 0.01), (-11.2, 2.6, -20 - i * 0.01)])
        for i in range(count)))


def many_ropes(count, length, first_id=30000):
    out = ""
    for i in range(count):
        a, b = first_id + 2 * i, first_id + 2 * i + 1
        out += ('<object type="rope_fitpoint" id="%d" first_fitpoint="true" '
                'mesh="rope_medium_medium.x" next_fitpoint_id="%d" pos_x="-15" pos_y="2.6" '
                'pos_z="-14"/>\n<object type="rope_fitpoint" id="%d" next_fitpoint_id="0" '
                'pos_x="-15" pos_y="2.6" pos_z="%g"/>\n' % (a, b, b, -14 - length))
    return level_objects(out)


def fitpoint_position(object_id, **axes):
    """The level object with this id gets these pos_x / pos_y / pos_z values."""
    def fn(body):
        def move(m):
            tag = m.group(0)
            for axis, value in axes.items():
                tag = re.sub((axis + r'="[^"]*"').encode(), (axis + '="%g"' % value).encode(), tag)
            return tag
        return re.sub(rb'<object[^>]*\bid="%d"[^>]*>' % object_id, move, body, count=1)
    return fn


def without_technique(name):
    """The effect's technique `name` is renamed, so a lookup of it finds nothing."""
    return lambda body: re.sub((r"\btechnique\s+" + name + r"\b").encode(),
                               ("technique " + name + "_gone").encode(), body)


def techniques_of(body):
    return re.findall(r"\btechnique\s+([A-Za-z_0-9]+)", body.decode("latin-1"))


def both(*changes):
    def fn(files):
        for change in changes:
            change(files)
    return fn


# (name, change): every case must end cleanly, with an error logged where
# the files are damaged.
def cases(plain):
    c = [("undamaged", lambda files: None)]
    # One changed line in a shipped model.
    for model in (MODEL, BALL, MELTER, SWITCH):
        short = model.rsplit("\\", 1)[1]
        c += [
            (short + ": vertex count 4294967295", entry(model, x_count_after("Mesh", "4294967295"))),
            (short + ": vertex count 999999", entry(model, x_count_after("Mesh", "999999"))),
            (short + ": face index 70000",
             entry(model, x_line(r"^\s*3;\d+,\d+,\d+;,", lambda l: re.sub(r"\d+;,$", "70000;,", l)))),
            (short + ": face of 200 corners",
             entry(model, x_line(r"^\s*3;\d+,\d+,\d+;,", lambda l: l.replace("3;", "200;", 1)))),
            (short + ": material index 9",
             entry(model, x_line(r"^\s*\d+,$", lambda l: re.sub(r"\d+", "9", l), nth=3))),
            (short + ": a number 1e40",
             entry(model, x_line(r"^\s*-?\d+\.\d+;-?\d+\.\d+;-?\d+\.\d+;,", lambda l: "1e40;0;0;,"))),
        ]
    short = MODEL.rsplit("\\", 1)[1]
    c += [
        (short + ": binary header", entry(MODEL, x_header(b"bin "))),
        (short + ": compressed header", entry(MODEL, x_header(b"tzip"))),
        (short + ": normal count 0", entry(MODEL, x_count_after("MeshNormals", "0"))),
        (short + ": texture coordinate count 1", entry(MODEL, x_count_after("MeshTextureCoords", "1"))),
        (short + ": material count 1000", entry(MODEL, x_count_after("MeshMaterialList", "1000"))),
        (short + ": a vertex line of garbage", entry(MODEL, x_line(r";,$", lambda l: "@@@ {{{", nth=2))),
        (short + ": last brace gone", entry(MODEL, lambda b: b.rstrip()[:-1])),
        (short + ": 100 nested frames", entry(MODEL, x_insert_top("Frame f {\n" * 100))),
        (short + ": texture name unterminated",
         entry(MODEL, x_line(r'^\s*"[^"]*";', lambda l: l.replace('";', ";")))),
        (short + ": declared data of the wrong length",
         entry(MODEL, x_line(r"MeshNormals", lambda l: " DeclData { 1; 2;0;6;0;; 5; 1,2,3,4,5;; }\n" + l))),
    ]
    # Image headers that lie about their size.
    c += [
        ("floor.dds 16384 x 16384", entry(FLOOR, dds_size(16384, 16384))),
        ("floor.dds 65535 x 65535", entry(FLOOR, dds_size(65535, 65535))),
        ("floor.dds 0 x 0", entry(FLOOR, dds_size(0, 0))),
        ("floor.dds header only", entry(FLOOR, lambda b: b[:128])),
        ("floor.dds DXT5 with 16 bytes",
         entry(FLOOR, lambda b: put_u32(put_u32(b[:144], 80, 4), 84, 0x35545844))),
        ("up.dds (sky) 16384 x 16384", entry(SKY, dds_size(16384, 16384))),
        ("menu background 16384 x 16384", entry(MENU, dds_size(16384, 16384))),
        ("spark.bmp 65535 x 65535", entry(PARTICLE_BMP, bmp_size(65535, 65535))),
        ("spark.bmp 2048 x 2048, data short", entry(PARTICLE_BMP, bmp_size(2048, 2048))),
        ("spark.bmp offset past the end", entry(PARTICLE_BMP, lambda b: put_u32(b, 10, 0xFFFFFFF0))),
        ("torch.tga 18-byte header 65535 x 65535", entry(PARTICLE_TGA, tga_header_only(65535, 65535))),
        ("torch.tga 18-byte header 2048 x 2048", entry(PARTICLE_TGA, tga_header_only(2048, 2048))),
        ("torch.tga run-length, 2048 x 2048",
         entry(PARTICLE_TGA, lambda b: put_u16(put_u16(b[:2] + b"\x0a" + b[3:40], 12, 2048), 14, 2048))),
        ("dust_zoom.jpg 16384 x 16384", entry(PARTICLE_JPG, jpeg_size(16384, 16384))),
        ("dust_zoom.jpg 2048 x 2048", entry(PARTICLE_JPG, jpeg_size(2048, 2048))),
        ("dust_zoom.jpg truncated", entry(PARTICLE_JPG, truncate(0.3))),
    ]
    # The size table.
    c += [
        ("tex_sizes: floor 32768 x 32768",
         tex_row_size("data\\levels\\skyworld\\textures\\floor.dds", 32768, 32768)),
        ("tex_sizes: every row 32768 x 32768", every_tex_row(32768, 32768)),
        ("tex_sizes: every row 65535 x 1", every_tex_row(65535, 1)),
        ("tex_sizes: every row 0 x 0", every_tex_row(0, 0)),
        ("tex_sizes: every row 4096 x 4096", every_tex_row(4096, 4096)),
        ("tex_sizes: 2 MiB of rows",
         set_tex_sizes(tex_rows([("data\\levels\\skyworld\\textures\\floor.dds", 512, 512)]) * 7900)),
        ("tex_sizes: cut inside a row", lambda f: set_tex_sizes(f.tex_sizes[:TEX_RECORD * 3 + 100])(f)),
        ("tex_sizes: paths without terminator", lambda f: set_tex_sizes(tex_rows([("A" * 300, 64, 64)] * 10))(f)),
        ("tex_sizes: empty", set_tex_sizes(b"")),
    ]
    # Truncated and zeroed entries.
    for name in (MODEL, BALL, FLOOR, MENU, EFFECT, WAV, OGG, PARTICLE_JPG, LEVEL_CFG, LEVEL_LVL,
                 SOUND_XML, GAME_XML, SERVER_XML):
        short = name.rsplit("\\", 1)[1]
        c += [(short + " truncated to half", entry(name, truncate(0.5))),
              (short + " zeroed", entry(name, zeroed))]
    # Sounds.
    c += [
        ("wood_creak.wav data size 0xFFFFFFFF", entry(WAV, wav_data_size(0xFFFFFFFF))),
        ("wood_creak.wav header only", entry(WAV, lambda b: b[:44])),
    ]
    # The archive itself.
    c += [
        ("archive: entry count 0xFFFFFFFF", raw_archive(lambda a: put_u32(a, BANNER_SIZE, 0xFFFFFFFF))),
        ("archive: first entry's offset past the end",
         raw_archive(lambda a: put_u32(a, BANNER_SIZE + 4 + NAME_SIZE, 0xFFFFFF00))),
        ("archive: first entry's size past the end",
         raw_archive(lambda a: put_u32(a, BANNER_SIZE + 4 + NAME_SIZE + 4, 0xFFFFFF00))),
        ("archive: a name without terminator",
         raw_archive(lambda a: a[:BANNER_SIZE + 4] + b"A" * NAME_SIZE + a[BANNER_SIZE + 4 + NAME_SIZE:])),
        ("archive: cut after its directory",
         raw_archive(lambda a: a[:BANNER_SIZE + 4 + ENTRY_SIZE * struct.unpack_from("<I", a, BANNER_SIZE)[0]])),
        ("archive: zeroed banner", raw_archive(lambda a: bytes(BANNER_SIZE) + a[BANNER_SIZE:])),
    ]
    # Level, sound and configuration files, and the launcher's record.
    for name in (LEVEL_CFG, LEVEL_LVL, SOUND_XML, GAME_XML, SERVER_XML):
        c.append((name.rsplit("\\", 1)[1] + " empty", entry(name, empty)))
    c += [
        ("kv_game.xml width 65535", entry(GAME_XML, xml_attribute("width", "65535"))),
        ("kv_game.xml height 65535", entry(GAME_XML, xml_attribute("height", "65535"))),
        ("kv_game.xml width -1", entry(GAME_XML, xml_attribute("width", "-1"))),
        ("settings.cfg render path -1", settings(1, -1, 2, 1)),
    ]
    # XML that hides its depth behind a construct, in every XML file.
    for name in (GAME_XML, SERVER_XML, LEVEL_CFG, LEVEL_LVL, SOUND_XML):
        for label, hider in DEPTH_HIDERS:
            c.append(("%s: deep behind %s" % (name.rsplit("\\", 1)[1], label),
                      entry(name, after_prolog(hider + DEEP))))
    # Levels whose numbers ask for unbounded work.
    c += [
        ("level: an object of 100000 attributes",
         entry(LEVEL_LVL, level_objects('<object mesh="post.x" id="40000" %s/>\n' % " ".join(
             "a%d=\"1\"" % i for i in range(100000))))),
        ("level: sail 60 x 60", entry(LEVEL_LVL, fitpoint_position(57, pos_x=48.8))),
        ("level: sail 60 x 60 (both edges)",
         entry(LEVEL_LVL, lambda b: fitpoint_position(58, pos_x=48.8, pos_y=-57.4)(
             fitpoint_position(59, pos_y=-57.4)(fitpoint_position(57, pos_x=48.8)(b))))),
        ("level: sail 10000 x 10000",
         entry(LEVEL_LVL, lambda b: fitpoint_position(58, pos_x=9990, pos_y=-9998)(
             fitpoint_position(59, pos_y=-9998)(fitpoint_position(57, pos_x=9990)(b))))),
        ("level: sail corners 1e30 apart", entry(LEVEL_LVL, fitpoint_position(57, pos_x=1e30))),
        ("level: 2000 sails", entry(LEVEL_LVL, many_sails(2000))),
        ("level: rope 10000 long", entry(LEVEL_LVL, fitpoint_position(55, pos_z=-10016))),
        ("level: 4000 ropes", entry(LEVEL_LVL, many_ropes(4000, 2.0))),
        ("level: 3000 crates at one point", entry(LEVEL_LVL, crates_at_one_point(3000))),
        ("level: 19000 crates at one point", entry(LEVEL_LVL, crates_at_one_point(19000))),
        ("level: 19000 fixed crates at one point",
         entry(LEVEL_LVL, crates_at_one_point(19000, extra=' dynamic="false"'))),
    ]
    # Machines that look around them every frame, by the thousand on one spot.
    c += [
        ("level: 19000 magnets at one point", entry(LEVEL_LVL, many_objects(
            19000, '<object mesh="magnet.x" id="%(id)d" pos_x="-3.2" pos_y="2.0" pos_z="-3.2"/>\n'))),
        ("level: 9000 switches naming each other", entry(LEVEL_LVL, many_objects(
            9000, '<object mesh="switch.x" id="%(id)d" object_to_activate="%(other)d" pos_x="1.2" '
            'pos_y="2.0" pos_z="-0.5"><object mesh="switch_button.x"/></object>\n'))),
        ("level: 9000 fans at one point", entry(LEVEL_LVL, many_objects(
            9000, '<object mesh="fan_body.x" id="%(id)d" pos_x="1.2" pos_y="2.0" pos_z="-2">'
            '<object mesh="fan_propeller.x" pos_y="0.75"/></object>\n'))),
    ]
    # Effects without a technique the renderer asks for, drawn with the shaders.
    for name, body in plain.entries:
        if name.startswith("data\\shaders\\default\\") and name.endswith(".fx"):
            for technique in techniques_of(body):
                c.append(("%s without %s" % (name.rsplit("\\", 1)[1], technique),
                          both(entry(name, without_technique(technique)), settings(1, 1, 2, 1))))
    # Files that are not regular files, and a closed standard error.
    for name in ("kelvane.bod", "settings.cfg", "tex_sizes.cfg"):
        for kind in ("fifo", "dir", "/dev/zero"):
            c.append(("%s as %s" % (name, kind), special_file(name, kind)))
    c += [
        ("tex_sizes.cfg a link to a regular file", special_file("tex_sizes.cfg", "link")),
        ("standard error without a reader", closed_stderr),
        ("standard error without a reader, damaged level",
         both(closed_stderr, entry(LEVEL_LVL, truncate(0.5)))),
        ("standard error without a reader, settings.cfg a folder",
         both(closed_stderr, special_file("settings.cfg", "dir"))),
        ("no standard error, damaged level", both(no_stderr, entry(LEVEL_LVL, truncate(0.5)))),
    ]
    return c


# --- running -------------------------------------------------------------

def write_files(folder, files):
    """The case's working folder: the archive, the size table, the settings, and any of them
    replaced by a named pipe, a folder or a symlink."""
    contents = {"kelvane.bod": files.archive_bytes(), "tex_sizes.cfg": files.tex_sizes,
                "settings.cfg": files.settings}
    for name, data in contents.items():
        path = os.path.join(folder, name)
        kind = files.special.get(name)
        if kind == "fifo":
            os.mkfifo(path)
        elif kind == "dir":
            os.mkdir(path)
        elif kind == "link":
            with open(path + ".real", "wb") as f:
                f.write(data or b"")
            os.symlink(path + ".real", path)
        elif kind is not None:
            os.symlink(kind, path)
        elif data is not None:
            with open(path, "wb") as f:
                f.write(data)


def run_case(index, name, change, args, archive, tex_sizes, core):
    folder = tempfile.mkdtemp(prefix="sweep%03d_" % index, dir=args.scratch)
    try:
        files = Files(archive, tex_sizes)
        change(files)
        write_files(folder, files)
        # Sanitizer reports go to files of their own, so they are seen also
        # when standard error is closed.
        reports = os.path.join(folder, "sanitizer")
        env = {"SDL_VIDEODRIVER": "offscreen", "SDL_AUDIODRIVER": "dummy",
               "ZORELS_NONINTERACTIVE": "1", "LP_NUM_THREADS": "1", "HOME": folder,
               "PATH": "/usr/bin:/bin", "ASAN_OPTIONS": "detect_leaks=0:log_path=" + reports,
               "UBSAN_OPTIONS": "print_stacktrace=1:log_path=" + reports}
        command = [args.game]
        if core is not None:
            command = ["taskset", "-c", str(core)] + command
        with open(os.path.join(folder, "stderr.txt"), "wb") as err:
            target, writer, before = err, None, None
            if files.closed_stderr == "pipe":
                reader, writer = os.pipe()
                os.close(reader)
                target = writer
            elif files.closed_stderr == "closed":
                before = lambda: os.close(2)
            process = subprocess.Popen(command, cwd=folder, env=env, stdout=subprocess.DEVNULL,
                                       stderr=target, preexec_fn=before)
            if writer is not None:
                os.close(writer)
            start = time.monotonic()
            status = None
            while time.monotonic() - start < args.seconds:
                pid, status, usage = os.wait4(process.pid, os.WNOHANG)
                if pid != 0:
                    break
                time.sleep(0.1)
                status = None
            ended_alone = status is not None
            stop_seconds = None
            if not ended_alone:
                process.send_signal(signal.SIGTERM)
                asked = time.monotonic()
                while status is None and time.monotonic() - asked < args.stop_limit:
                    pid, status, usage = os.wait4(process.pid, os.WNOHANG)
                    if pid == 0:
                        status = None
                        time.sleep(0.1)
                stop_seconds = time.monotonic() - asked
                if status is None:
                    process.kill()
                    _, status, usage = os.wait4(process.pid, 0)
                    stop_seconds = None
        with open(os.path.join(folder, "stderr.txt"), "rb") as f:
            log = f.read().decode("latin-1")
        for report in os.listdir(folder):
            if report.startswith("sanitizer"):
                with open(os.path.join(folder, report), "rb") as f:
                    log += f.read().decode("latin-1")
        if os.WIFSIGNALED(status):
            ending = "signal " + signal.Signals(os.WTERMSIG(status)).name
        else:
            ending = "status %d" % os.WEXITSTATUS(status)
        sanitizer = bool(re.search(r"AddressSanitizer|LeakSanitizer|runtime error:", log))
        errors = [l for l in log.splitlines() if "***!ERROR!***" in l]
        return {"name": name, "ending": ending, "alone": ended_alone, "stop": stop_seconds,
                "silent": files.closed_stderr is not None,
                "error": errors[0].split("\t", 1)[-1].strip() if errors else "",
                "sanitizer": sanitizer, "peak_mb": usage.ru_maxrss / 1024.0,
                "signalled": os.WIFSIGNALED(status)}
    finally:
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)


def dry_run(all_cases, archive, tex_sizes):
    plain = Files(archive, tex_sizes)
    unchanged = 0
    for name, change in all_cases:
        files = Files(archive, tex_sizes)
        change(files)
        changed = [e[0] for e, p in zip(files.entries, plain.entries) if e[1] != p[1]]
        if files.tex_sizes != tex_sizes:
            changed.append("tex_sizes.cfg")
        if files.settings is not None:
            changed.append("settings.cfg")
        if files.raw_archive is not None:
            changed.append("the archive")
        changed += ["%s as %s" % item for item in files.special.items()]
        if files.closed_stderr:
            changed.append("standard error " + files.closed_stderr)
        if not changed and name != "undamaged":
            unchanged += 1
        print("%-48s %s" % (name[:48], ", ".join(changed) or "nothing changed"))
    print("%d cases, %d change nothing" % (len(all_cases), unchanged))
    return 1 if unchanged else 0


def cores_of(text):
    out = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            out += list(range(int(a), int(b) + 1))
        elif part:
            out.append(int(part))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build/test", help="build folder (with bin/zorels)")
    parser.add_argument("--seconds", type=float, default=30, help="run time before SIGTERM")
    parser.add_argument("--stop-limit", type=float, default=20, help="seconds allowed to end")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--cores", default="", help="cores to pin runs to, e.g. 2-7")
    parser.add_argument("--memory-slack", type=float, default=256, help="MB over the undamaged run")
    parser.add_argument("--memory-limit", type=float, default=2048,
                        help="MB a level of many objects may take")
    parser.add_argument("--only", default="", help="run only cases whose name contains this")
    parser.add_argument("--scratch", default=None, help="folder for the cases' working folders")
    parser.add_argument("--keep", action="store_true", help="keep the cases' working folders")
    parser.add_argument("--dry-run", action="store_true",
                        help="only make each case's files and say what changed")
    args = parser.parse_args()
    if args.scratch:
        os.makedirs(args.scratch, exist_ok=True)
    bin_dir = os.path.join(args.build, "bin")
    args.game = os.path.abspath(os.path.join(bin_dir, "zorels"))
    with open(os.path.join(bin_dir, "kelvane.bod"), "rb") as f:
        archive = f.read()
    with open(os.path.join(bin_dir, "tex_sizes.cfg"), "rb") as f:
        tex_sizes = f.read()
    all_cases = [c for c in cases(Files(archive, tex_sizes)) if args.only in c[0] or c[0] == "undamaged"]
    if args.dry_run:
        return dry_run(all_cases, archive, tex_sizes)
    cores = cores_of(args.cores)
    jobs = min(args.jobs, len(cores)) if cores else args.jobs
    results = [None] * len(all_cases)
    free = list(cores) if cores else [None] * jobs
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        pending = {}
        queue = list(enumerate(all_cases))
        while queue or pending:
            while queue and free:
                i, (name, change) = queue.pop(0)
                core = free.pop(0)
                future = pool.submit(run_case, i, name, change, args, archive, tex_sizes, core)
                pending[future] = (i, core)
            done, _ = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
            for future in done:
                i, core = pending.pop(future)
                free.append(core)
                results[i] = future.result()
                r = results[i]
                print("  [%3d/%d] %-48s %s" % (i + 1, len(all_cases), r["name"][:48], r["ending"]),
                      file=sys.stderr, flush=True)
    baseline = results[0]["peak_mb"]
    limit = baseline + args.memory_slack
    print("\n%-48s %-14s %-6s %-5s %-9s %-9s %s" %
          ("case", "ended", "error", "sanit", "peak MB", "stop s", "verdict / first error"))
    failures = 0
    for r in results:
        problems = []
        if r["signalled"]:
            problems.append("signal")
        if r["sanitizer"]:
            problems.append("sanitizer")
        if not r["alone"] and r["stop"] is None:
            problems.append("hung after SIGTERM")
        elif r["stop"] is not None and r["stop"] > 10:
            problems.append("slow to end")
        if r["peak_mb"] > limit:
            if r["peak_mb"] > args.memory_limit or not r["name"].startswith("level:"):
                problems.append("memory")
        if r["name"] != "undamaged" and not r["error"] and not r["alone"] and not r["silent"]:
            problems.append("no error logged")
        verdict = "FAIL (" + ", ".join(problems) + ")" if problems else "ok"
        if problems and "no error logged" in problems and len(problems) == 1:
            verdict = "ran on, nothing logged"
        elif problems:
            failures += 1
        stop = "%.1f" % r["stop"] if r["stop"] is not None else ("-" if r["alone"] else "killed")
        print("%-48s %-14s %-6s %-5s %-9.0f %-9s %s%s" %
              (r["name"][:48], r["ending"], "yes" if r["error"] else "no",
               "YES" if r["sanitizer"] else "no", r["peak_mb"], stop, verdict,
               (": " + r["error"][:70]) if r["error"] else ""))
    print("\nundamaged peak %.0f MB; memory limit %.0f MB" % (baseline, limit))
    print("%d cases, %d failed" % (len(results), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
