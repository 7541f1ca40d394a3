#!/usr/bin/env python3
"""Shows check_layers.py failing on planted faults and passing on the tree as it is.

Usage: test_check_layers.py [ROOT]. ROOT's files are read once; each case checks them with one
planted file (or none) laid over them, in memory. The command itself runs once, on a small
tree with a fault, for its exit status and report (the check_layers test runs it on ROOT).
Prints one line per case and exits 1 on a miss.
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check_layers.py")
sys.path.insert(0, HERE)
import check_layers  # noqa: E402
from case_report import report  # noqa: E402

# (name, planted files {path: text}, whether the check must fail, text its report must hold)
CASES = [
    ("the tree as it is", {}, False, "the line holds"),
    ("upward include from core into render",
     {"core/Planted.h": '#pragma once\n#include "render/Renderer.h"\n'}, True,
     'core/Planted.h:2: "render/Renderer.h" is from render/, above core/'),
    ("upward include from effects into app",
     {"effects/Planted.cpp": '#include "app/Application.h"\n'}, True, "above effects/"),
    ("the frame protocol reaching into scene",
     {"render/Planted.cpp": '#include "scene/SceneConversion.h"\n'}, True, "above render/"),
    ("a relative include around the line",
     {"core/Planted.cpp": '#include "../render/Renderer.h"\n'}, True, "climbs folders"),
    ("SDL included in app",
     {"app/Planted.cpp": "#include <SDL.h>\n"}, True, "app/Planted.cpp:1: third-party header <SDL.h>"),
    ("Vorbis included in scene",
     {"scene/Planted.h": "#pragma once\n#include <vorbis/vorbisfile.h>\n"}, True, "<vorbis/vorbisfile.h>"),
    ("X11 included in app",
     {"app/Planted.cpp": "#include <X11/extensions/Xrandr.h>\n"}, True, "<X11/extensions/Xrandr.h>"),
    ("SDL reaching app through a platform header",
     {"platform/win/PlantedKeys.h": "#pragma once\n#include <SDL_keyboard.h>\n",
      "app/Planted.cpp": '#include "platform/win/PlantedKeys.h"\n'}, True, "brings third-party headers"),
    ("epoxy included by a tool",
     {"tools/planted/Main.cpp": "#include <epoxy/gl.h>\n"}, True, "tools/planted/Main.cpp:1"),
    ("the engine reaching into tests",
     {"modes/Planted.cpp": '#include "tests/support/RenderFixture.h"\n'}, True, "reaches into tests/"),
    ("an effect using the tests' device access",
     {"effects/Planted.cpp": "void f() { RendererTestAccess::device(nullptr); }\n"}, True,
     "only tests reach the Renderer's device"),
    ("a library linking one above it",
     {"scene/CMakeLists.txt": "engine_library(scene DEPS effects render core)\n"}, True,
     "library scene links effects"),
    ("a library listing one none of its files includes",
     {"modes/CMakeLists.txt": "engine_library(modes DEPS remix app effects scene render core platform)\n"}, True,
     "library modes links remix, which none of its files includes"),
    ("a folder of sources outside the line",
     {"gadgets/Planted.cpp": "int x;\n"}, True, "gadgets/: a folder of sources"),
    # Allowed: the composition root includes every mode, tests and platform use SDL.
    ("the composition root including the modes",
     {"main/Planted.cpp": '#include "modes/Planted.h"\n#include "remix/Planted.h"\n'}, False, "the line holds"),
    ("tests using SDL and any engine folder",
     {"tests/planted/PlantedTest.cpp": '#include <SDL.h>\n#include "main/Main.h"\n'}, False, "the line holds"),
    ("platform using SDL",
     {"platform/win/Planted.cpp": "#include <SDL.h>\n"}, False, "the line holds"),
]


def run_check(tree):
    run = subprocess.run([sys.executable, CHECK, tree], capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


def command_cases():
    """(name, whether the command failed, whether it must, its output, text it must hold)."""
    with tempfile.TemporaryDirectory() as tree:
        os.makedirs(os.path.join(tree, "core"))
        with open(os.path.join(tree, "core", "Planted.h"), "w", encoding="utf-8") as f:
            f.write('#pragma once\n#include "render/Renderer.h"\n')
        status, output = run_check(tree)
    yield "the command on a planted fault", status != 0, True, output, \
        'core/Planted.h:2: "render/Renderer.h" is from render/, above core/'


def planted_cases(root):
    files = check_layers.read_tree(root)
    for name, planted, must_fail, expected in CASES:
        problems = check_layers.check_files({**files, **planted})
        output = "\n".join(problems) if problems else "the line holds"
        yield name, bool(problems), must_fail, output, expected


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(HERE)
    cases = list(command_cases()) + list(planted_cases(root))
    return report((name, failed == must_fail and expected in output,
                   f"check {'failed' if failed else 'passed'}", output)
                  for name, failed, must_fail, output, expected in cases)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
