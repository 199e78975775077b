#!/usr/bin/python3
"""Groups the CPU samples of inkcast-export and of its floor by the stage of the work they
belong to, from their call chains, and prints the groups as a Markdown table: samples a
run and the share of all, for each program side by side.

Usage: bench/perf_groups.py [--detail] [--threads] LABEL=GLOB [LABEL=GLOB ...]

Each GLOB names the text files of one program's runs, each made by
    perf record -F 2000 --call-graph dwarf,65528 -o run.data -- PROGRAM ...
    perf script -i run.data -F comm,tid,ip,sym,dso --no-inline > run.txt
A label beginning with "floor" is taken for inkcast_render_floor. --detail adds a row for
each part of a group (the system call, the loop); --threads splits the last label's samples
between the main thread and the workers.

A sample goes to the first group, in the order of `classify`, whose functions are in its
call chain. The stand-in's and the engine's functions are named as in a RelWithDebInfo
build; in a tree optimised across files some are inlined, and their samples fall to their
callers' groups.
"""

import collections
import glob
import sys


def read_samples(path):
    """Each sample of a `perf script` text: its header's fields and its frames, leaf first,
    each (symbol, library)."""
    head, frames = None, []
    with open(path, errors="replace") as text:
        for line in text:
            line = line.rstrip("\n")
            if not line:
                if head is not None:
                    yield head, frames
                head, frames = None, []
            elif not line[0].isspace():
                head = line.split()
            else:
                parts = line.strip().split(" ", 1)
                symbol, _, library = (parts[1] if len(parts) > 1 else "").rpartition(" (")
                frames.append((symbol, library.rstrip(")")))
    if head is not None:
        yield head, frames


def bare(symbol):
    """A function's name without its parameters, which can name other functions' types."""
    name = symbol.replace("(anonymous namespace)", "{anonymous}")
    return name.split("(", 1)[0]


def has(symbols, *names):
    return any(name in symbol for symbol in symbols for name in names)


# The system calls of a file's write, by their kernel entry.
SYSTEM_CALLS = [
    ("__x64_sys_linkat", "linkat"),
    ("__x64_sys_openat", "openat"),
    ("ksys_write", "write"),
    ("__x64_sys_close", "close"),
    ("__x64_sys_newfstatat", "newfstatat"),
]


def system_call(symbols):
    for entry, name in SYSTEM_CALLS:
        if has(symbols, entry):
            return name
    if has(symbols, "asm_exc_page_fault"):
        return "page faults"
    return None


# FreeType's calls other than rendering; a chain into FreeType without one of them renders.
FREETYPE_NOT_RENDERING = ("FT_Load_Glyph", "FT_Get_Char_Index", "FT_New_Face", "FT_Open_Face", "FT_Set_Pixel_Sizes",
                          "FT_Init_FreeType", "FT_Done", "FT_Get_Advance", "FT_Request_Size", "FT_Set_Char_Size",
                          "FT_Get_Sfnt", "FT_Load_Sfnt_Table", "FT_Attach", "FT_Select")


def classify(frames, floor):
    """The group and part of one sample."""
    symbols = [bare(symbol) for symbol, _ in frames]
    libraries = [library for _, library in frames]
    in_kernel = bool(libraries) and "kernel" in libraries[0]
    if has(symbols, "futex", "pthread_cond", "__lll_lock", "sched_yield", "schedule", "finish_task_switch"):
        return "thread hand-over and waiting", system_call(symbols) or "futex, scheduling"
    if has(symbols, "DrawingPool", "start_thread") and not has(symbols, "ExportGlyph", "Prepare", "FT_", "PlacePrepared"):
        return "thread hand-over and waiting", "the pool's queue, thread start"
    if has(symbols, "_dl_start", "_dl_init", "_dl_relocate", "dl_main", "_dl_runtime_resolve", "_dl_fixup",
           "_dl_lookup_symbol") and not has(symbols, "DrawAll"):
        return "start-up", "dynamic loader"
    # The whole-file write: inkcast-export's two steps, the floor's fopen, fwrite, fclose.
    if has(symbols, "PrepareWholeFile", "PlacePrepared", "PreparedFile", "WriteAll", "LinkUnnamed", "__fopen_internal",
           "_IO_fwrite", "_IO_file_", "_IO_new_file", "fclose@@"):
        if system_call(symbols):
            return "whole-file write", system_call(symbols)
        if in_kernel:
            return "whole-file write", "system call entry and exit"
        return "whole-file write", "user side (C library, the calls)"
    if has(symbols, "GlyphFilePath", "GlyphName") and has(symbols, "GlyphFiles", "main"):
        return "file names", "names"
    if has(symbols, "FT_Render_Glyph", "FT_Outline_Render", "FT_Outline_Get_Bitmap"):
        return "FreeType rasterising", "render"
    # FT_Render_Glyph goes on into FreeType's unnamed functions by a tail call, so a render
    # shows as FreeType frames under its caller, with none of FreeType's other calls.
    if any("libfreetype" in library for library in libraries) and not has(symbols, *FREETYPE_NOT_RENDERING) and \
            (floor or has(symbols, "RenderCharacter", "DrawCharacters", "TextOutA", "TextOutW")):
        return "FreeType rasterising", "render"
    if has(symbols, "FT_Load_Glyph", "FT_Load_Char"):
        if floor:
            return "FreeType loading and hinting", "load"
        if has(symbols, "TextOutA", "TextOutW", "DrawCharacters"):
            return "FreeType loading and hinting", "load to draw"
        return "FreeType loading and hinting", "load to measure"
    if has(symbols, "FT_Get_Char_Index", "GetGlyphIndices", "FT_Get_Advance", "tt_cmap"):
        return "FreeType loading and hinting", "character map, advance"
    if has(symbols, "FT_New_Face", "FT_Open_Face", "FT_Set_Pixel_Sizes", "FT_Set_Char_Size", "FT_Request_Size",
           "FT_Init_FreeType", "FT_Done_Face", "FT_Done_FreeType") and not has(symbols, "DrawAll"):
        return "start-up", "the face opened, sized, closed"
    # The stand-in's drawing beyond FreeType.
    if has(symbols, "CopyCoverage"):
        return "stand-in's work", "coverage to the stand-in's grey levels (CopyCoverage)"
    if has(symbols, "FillRect", "FillClipped", "PatBlt"):
        return "stand-in's work", "surface cleared (FillRect)"
    if has(symbols, "DrawCharacters", "TextOutA", "TextOutW"):
        return "stand-in's work", "coverage blended onto the surface (DrawCharacters)"
    if has(symbols, "BuildBitmapFile", "BitmapFiles::Encode"):
        return "BMP encoding", "BuildBitmapFile"
    if has(symbols, "ScanInk", "CaptureGlyph", "GetPixel", "FillRaster", "GetDIBits", "InkAtEdge"):
        return "stand-in's work", "ink scan, pixels read back (CaptureGlyph)"
    if has(symbols, "GetTextExtent", "GetTextMetrics", "FaceLacks", "Advance", "SelectObject"):
        return "stand-in's work", "metrics, selection"
    if any(symbol.startswith(("cli::RunReport::", "cli::Manifest::", "cli::ProgressMeter::")) for symbol in symbols):
        return "report, progress", "report"
    if has(symbols, "CharacterFeed", "AnsiToUtf8", "ReadList", "ListDecoder", "iconv", "gconv", "Collect"):
        return "the list: reading, collecting, converting", "the list"
    if any("fontconfig" in library for library in libraries):
        return "start-up", "fontconfig"
    if has(symbols, "hb_") or any("harfbuzz" in library for library in libraries):
        return "start-up", "HarfBuzz"
    if has(symbols, "_dl_fini", "__libc_freeres", "do_exit", "exit_mmap"):
        return "exit", "teardown"
    if floor and has(symbols, "main"):
        # The floor's loop builds the BMP bytes in main, in a vector of its own.
        return "BMP encoding", "main: the bytes, their vector"
    if has(symbols, "ExportGlyph", "GlyphDrawer", "DrawAll", "GlyphFiles", "OutputList", "HandOver"):
        return "the engine's own steps", "calls, allocation"
    if has(symbols, "RunExport", "main"):
        return "start-up", "before and after the drawing"
    return "other", symbols[0] if symbols else "?"


def main():
    args = sys.argv[1:]
    detail = "--detail" in args
    threads = "--threads" in args
    runs = [arg.split("=", 1) for arg in args if not arg.startswith("--")]
    if not runs:
        print(__doc__)
        return 2
    tables = []
    for label, pattern in runs:
        files = sorted(glob.glob(pattern))
        groups, parts, by_thread = collections.Counter(), collections.Counter(), collections.Counter()
        total = 0
        for path in files:
            main_thread = None
            for head, frames in read_samples(path):
                total += 1
                group, part = classify(frames, label.startswith("floor"))
                groups[group] += 1
                parts[(group, part)] += 1
                thread = head[1] if len(head) > 1 else "?"
                main_thread = main_thread or thread  # the process's first sample is its main thread's
                by_thread[("main thread" if thread == main_thread else "workers", group)] += 1
        tables.append((label, len(files), total, groups, parts, by_thread))

    def cell(count, runs, total):
        return f"{count / runs:.0f} ({100.0 * count / total:.1f} %)" if count else "0"

    order = sorted({g for t in tables for g in t[3]}, key=lambda g: -max(t[3][g] / max(1, t[1]) for t in tables))
    print("| group | " + " | ".join(f"{t[0]}: samples a run (share)" for t in tables) + " |")
    print("|---|" + "---|" * len(tables))
    for group in order:
        print(f"| {group} | " + " | ".join(cell(t[3][group], t[1], t[2]) for t in tables) + " |")
        if detail:
            names = sorted({p for t in tables for (g, p) in t[4] if g == group}, key=lambda p: -sum(t[4][(group, p)] for t in tables))
            for part in names:
                print(f"| &nbsp;&nbsp;{part} | " + " | ".join(cell(t[4][(group, part)], t[1], t[2]) for t in tables) + " |")
    print("| **all** | " + " | ".join(f"**{t[2] / max(1, t[1]):.0f}** ({t[1]} runs)" for t in tables) + " |")
    if threads:
        label, count, total, _, _, by_thread = tables[-1]
        print(f"\n{label} by thread, samples a run:\n")
        print("| group | main thread | workers |\n|---|---|---|")
        for group in order:
            print(f"| {group} | {by_thread[('main thread', group)] / count:.0f} | {by_thread[('workers', group)] / count:.0f} |")
        print(f"| **all** | **{sum(v for (w, _), v in by_thread.items() if w == 'main thread') / count:.0f}** | "
              f"**{sum(v for (w, _), v in by_thread.items() if w == 'workers') / count:.0f}** |")
    return 0


sys.exit(main())
