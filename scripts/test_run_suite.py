#!/usr/bin/env python3
"""Shows run_suite.py failing on a test that fails once, naming a test that passed only on
its retry when asked to retry, failing on one that fails twice, and listing skipped cases,
failing on those not meant to skip.

Usage: test_run_suite.py. Each case is a small ctest tree of shell commands in a scratch
folder; prints one line per case and exits 1 on a miss.
"""

import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
RUN_SUITE = os.path.join(HERE, "run_suite.py")
sys.path.insert(0, HERE)
from case_report import report  # noqa: E402

# Shell commands: a steady pass, a case that fails its first run only (it leaves a mark in
# the working folder), one that crashes on its first run, and one that always fails.
STEADY = "echo '[       OK ] Steady.Case'"
FLAKY = ("if [ -e flaky.mark ]; then echo '[       OK ] Flaky.Case'; else touch flaky.mark; "
         "echo '[ RUN      ] Flaky.Case'; echo '[  FAILED  ] Flaky.Case (3 ms)'; "
         "echo '[  FAILED  ] Flaky.Case'; exit 1; fi")
CRASHES_ONCE = ("if [ -e crash.mark ]; then echo '[       OK ] Crash.Case'; else touch crash.mark; "
                "echo '[ RUN      ] Crash.Case'; kill -SEGV $$; fi")
BROKEN = "echo '[ RUN      ] Broken.Case'; echo '[  FAILED  ] Broken.Case, where GetParam() = 2'; exit 1"
# GoogleTest's lines for a skipped case, and its summary of them.
SKIPS = ("echo '[ RUN      ] Bench.Multisampling'; echo '[  SKIPPED ] Bench.Multisampling (0 ms)'; "
         "echo '[  PASSED  ] 0 tests.'; echo '[  SKIPPED ] 1 test, listed below:'; "
         "echo '[  SKIPPED ] Bench.Multisampling'")
CHILD_SKIPS = ("echo '[ RUN      ] SignalChild.Records'; echo '[  SKIPPED ] SignalChild.Records (0 ms)'; "
               "echo '[  SKIPPED ] 1 test, listed below:'; echo '[  SKIPPED ] SignalChild.Records'")

# (name, options, {test: command}, whether the run must fail, texts the output must hold, texts it must not)
CASES = [
    ("every test passes", [], {"steady": STEADY}, False, [], ["flaky", "== failed", "skipped"]),
    ("without --retry a test that fails once fails the run, named with its case",
     [], {"steady": STEADY, "area/FlakySuite": FLAKY}, True,
     ["== failed:\n  area/FlakySuite: Flaky.Case\n"], ["retrying", "  steady"]),
    ("with --retry a test that fails once is named with its case",
     ["--retry"], {"steady": STEADY, "area/FlakySuite": FLAKY}, False,
     ["passed only on the second try", "  area/FlakySuite: failed first in Flaky.Case\n"], ["failed twice"]),
    ("a crash on the first try names the case that was running",
     ["--retry"], {"crash": CRASHES_ONCE}, False, ["  crash: failed first in Crash.Case (running when it ended)"], []),
    ("a test that fails twice fails the run",
     ["--retry"], {"steady": STEADY, "flaky": FLAKY, "broken": BROKEN}, True,
     ["== failed twice:\n  broken: Broken.Case\n", "  flaky: failed first in Flaky.Case"], ["  steady"]),
    ("a skipped case fails a run whose tests all passed, and is named once",
     [], {"steady": STEADY, "bench": SKIPS}, True,
     ["== skipped, but should have run:\n  Bench.Multisampling (in bench)\n"], ["1 test, listed", "  steady"]),
    ("a child process's entry point may skip: listed, not failed",
     [], {"steady": STEADY, "signal": CHILD_SKIPS}, False,
     ["== skipped by design (the entry points of child processes):\n  SignalChild.Records\n"], ["should have run"]),
]


def run_case(options, tests):
    with tempfile.TemporaryDirectory() as tree:
        with open(os.path.join(tree, "CTestTestfile.cmake"), "w", encoding="utf-8") as f:
            for name, command in tests.items():
                quoted = command.replace("\\", "\\\\").replace('"', '\\"').replace("$", "\\$")
                f.write(f'add_test([==[{name}]==] /bin/sh -c "{quoted}")\n')
                f.write(f"set_tests_properties([==[{name}]==] PROPERTIES WORKING_DIRECTORY [==[{tree}]==])\n")
        run = subprocess.run([sys.executable, RUN_SUITE, tree] + options, capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


def result(case):
    name, options, tests, must_fail, present, absent = case
    status, output = run_case(options, tests)
    ok = (status != 0) == must_fail and all(text in output for text in present) and \
        not any(text in output for text in absent)
    return name, ok, f"run {'failed' if status else 'passed'}", output


def results():
    # The trees are apart and each run mostly waits on its processes: all at once, so the
    # test takes about as long as its slowest case, however busy the machine.
    with ThreadPoolExecutor(max_workers=len(CASES)) as pool:
        yield from pool.map(result, CASES)


def main():
    return report(results())


if __name__ == "__main__":
    sys.exit(main())
