#!/usr/bin/env python3
"""Checks that the engine's libraries form one line and that the platform stays sealed.

Usage: check_layers.py [ROOT]   (ROOT defaults to the repository this script sits in)

Rules, each reported as "path:line: message"; the exit status is 1 when any is broken:
  1. A folder includes only from its own folder and the folders below it in LINE; main/,
     the composition root that registers the modes, is the top of the line.
     tests/ and tools/ may include anything from the engine.
  2. Only platform/ includes third-party system headers (SDL, GL, epoxy, ALSA, RtMidi,
     ImGui, Vorbis/Ogg, X11), directly or through a platform header that includes one.
     tools/ keeps to this too. tests/ are exempt: they drive SDL
     events and read GL pixels under the layer on purpose.
  3. No engine folder includes from tests/ or tools/, and none but the Renderer itself
     names the tests' access to its device (RendererTestAccess).
     Includes name paths from the repository root, never "../".
  4. The link line agrees: a folder's engine_library() lists only libraries below it, and
     only libraries some file of the folder includes from.
  5. Every top-level folder holding sources is in the line (or tests/, tools/).
"""

import functools
import os
import re
import sys

# Lowest first; main, the composition root, on top.
LINE = ["platform", "core", "render", "scene", "effects", "app", "production", "remix", "modes", "main"]
FREE_FOLDERS = {"tests", "tools"}
SKIPPED = {".git", ".ci", "cmake", "scripts", "data", "out"}
SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp")

THIRD_PARTY = re.compile(
    r"^(SDL[^/]*(/|$)|SDL2/|GL/|GLES\d*/|EGL/|KHR/|epoxy/|alsa/|asoundlib\.h$|rtmidi/|RtMidi\.h$|"
    r"imgui[^/]*(/|$)|vorbis/|ogg/|X11/)",
    re.IGNORECASE)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
LIBRARY = re.compile(r"engine_library\s*\(([^)]*)\)", re.DOTALL)
TEST_ACCESS = re.compile(r"\bRendererTestAccess\b")


def rank(folder):
    """Position of a top-level folder in the line."""
    return LINE.index(folder) if folder in LINE else None


def owner(relative):
    """The top-level folder a file belongs to."""
    return relative.split("/")[0]


def included_folder(path):
    parts = path.split("/")
    return parts[0] if len(parts) > 1 else None


@functools.lru_cache(maxsize=None)
def read_includes(text):
    """(line number, quote, path) of every include, and the numbers of lines naming the test access."""
    includes, access = [], []
    for number, line in enumerate(text.splitlines(), 1):
        match = INCLUDE.match(line)
        if match:
            includes.append((number, match.group(1), match.group(2)))
        if TEST_ACCESS.search(line):
            access.append(number)
    return tuple(includes), tuple(access)


def leaky_platform_headers(sources):
    """Platform headers that bring a third-party header to whoever includes them."""
    leaky = {relative for relative, (includes, _) in sources.items()
             if relative.startswith("platform/") and any(THIRD_PARTY.match(path) for _, _, path in includes)}
    grown = True
    while grown:
        grown = False
        for relative, (includes, _) in sources.items():
            if relative.startswith("platform/") and relative not in leaky and \
                    any(quote == '"' and path in leaky for _, quote, path in includes):
                leaky.add(relative)
                grown = True
    return leaky


def check_source(relative, includes, access, leaky, problems):
    folder = owner(relative)
    engine = folder not in FREE_FOLDERS
    own_rank = rank(folder)
    for number, quote, path in includes:
        where = f"{relative}:{number}"
        if folder not in ("platform", "tests"):
            if THIRD_PARTY.match(path):
                problems.append(f"{where}: third-party header <{path}> outside platform/")
            elif quote == '"' and path in leaky:
                problems.append(f'{where}: "{path}" brings third-party headers outside platform/')
        target = included_folder(path) if quote == '"' else None
        if quote == '"' and ".." in path.split("/"):
            problems.append(f'{where}: "{path}" climbs folders; include from the repository root')
        elif engine and target in FREE_FOLDERS:
            problems.append(f'{where}: "{path}" reaches into {target}/')
        elif engine and target is not None:
            target_rank = rank(target)
            if target_rank is not None and own_rank is not None and target_rank > own_rank:
                problems.append(f'{where}: "{path}" is from {target}/, above {folder}/ in the line')
    if engine and relative != "render/Renderer.h":
        for number in access:
            problems.append(f"{relative}:{number}: only tests reach the Renderer's device")


def check_library(relative, text, used, problems):
    """used: the folders the library's own files include from."""
    folder = owner(relative)
    for match in LIBRARY.finditer(text):
        words = match.group(1).split()
        if not words or rank(words[0]) is None:
            continue
        number = text.count("\n", 0, match.start()) + 1
        for dep in words[1:]:
            dep_rank = rank(dep)
            if dep_rank is not None and dep_rank >= rank(words[0]):
                problems.append(f"{relative}:{number}: library {words[0]} links {dep}, which is not below it")
            elif dep_rank is not None and dep not in used:
                problems.append(f"{relative}:{number}: library {words[0]} links {dep}, which none of its files includes")
        if folder != words[0]:
            problems.append(f"{relative}:{number}: library {words[0]} is declared in {folder}/")


def read_tree(root):
    """Every source file and CMakeLists.txt under ROOT's top-level folders the check looks at,
    as {path relative to ROOT with "/": text}."""
    files = {}
    for entry in sorted(os.listdir(root)):
        if entry in SKIPPED or entry.startswith(".") or entry.startswith("build"):
            continue
        top = os.path.join(root, entry)
        if not os.path.isdir(top):
            continue
        for directory, subdirs, names in os.walk(top):
            subdirs.sort()
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES) or name == "CMakeLists.txt":
                    path = os.path.join(directory, name)
                    with open(path, encoding="utf-8", errors="replace") as f:
                        files[os.path.relpath(path, root).replace(os.sep, "/")] = f.read()
    return files


def check_files(files):
    """The problems of a tree given as read_tree gives it."""
    problems = []
    sources = {}
    source_folders = set()
    used = {}
    for relative in sorted(files):
        entry = relative.split("/")[0]
        if relative.endswith(SOURCE_SUFFIXES):
            source_folders.add(entry)
            sources[relative] = read_includes(files[relative])
            used.setdefault(entry, set()).update(
                included_folder(path) for _, quote, path in sources[relative][0] if quote == '"')
    for relative in sorted(files):
        entry = relative.split("/")[0]
        if relative.endswith("CMakeLists.txt") and entry in LINE:
            check_library(relative, files[relative], used.get(entry, set()), problems)
    for entry in sorted(source_folders):
        if entry not in LINE and entry not in FREE_FOLDERS:
            problems.append(f"{entry}/: a folder of sources that is not in the line of libraries")
    leaky = leaky_platform_headers(sources)
    for relative, (includes, access) in sorted(sources.items()):
        check_source(relative, includes, access, leaky, problems)
    return problems


def check(root):
    return check_files(read_tree(root))


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_layers: {len(problems)} problem(s); the line is " + " <- ".join(LINE))
        return 1
    print("check_layers: the line holds")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
