#!/usr/bin/env python3
"""Runs the test suite of a build tree, retries what failed once, and names what passed only
on the retry.

Usage: run_suite.py BUILD_DIR [ctest options...]

A busy machine can push a test past its time limit, so a test that fails runs once more and
fails the run only when it fails again. One that passes on the retry does not fail the run,
but it is listed at the end, with the cases that failed in it the first time: a flaky test
is seen, not hidden. Exit status 0 when every test passed on the first or the second try.
"""

import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

FAILED_CASE = re.compile(r"^\[  FAILED  \] (\S+?)(,| \(|$)", re.MULTILINE)
STARTED_CASE = re.compile(r"^\[ RUN      \] (\S+)$", re.MULTILINE)


def run_ctest(build, options, junit, rerun):
    command = ["ctest", "--test-dir", build, "--output-on-failure", "--output-junit", junit,
               "--test-output-truncation", "tail"] + options
    if rerun:
        command.append("--rerun-failed")
    print("$ " + " ".join(command), flush=True)
    return subprocess.run(command).returncode


def failed_tests(junit):
    """{test name: its output} of the tests that failed, from ctest's JUnit report."""
    if not os.path.exists(junit):
        return {}
    failed = {}
    for case in ElementTree.parse(junit).getroot().iter("testcase"):
        if case.get("status") == "fail":
            failed[case.get("name")] = case.findtext("system-out") or ""
    return failed


def failed_cases(output):
    """The GoogleTest cases a test's output names as failed; else the case that was running
    when the process ended (a crash, a time limit), if any."""
    cases = []
    for match in FAILED_CASE.finditer(output):
        if match.group(1) not in cases:
            cases.append(match.group(1))
    if cases:
        return cases
    started = STARTED_CASE.findall(output)
    return [started[-1] + " (running when it ended)"] if started else []


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    build = os.path.abspath(argv[1])
    options = argv[2:]
    first_report = os.path.join(build, "Testing", "first-try.xml")
    retry_report = os.path.join(build, "Testing", "retry.xml")
    for report in (first_report, retry_report):
        if os.path.exists(report):
            os.remove(report)
    if run_ctest(build, options, first_report, rerun=False) == 0:
        return 0
    first = failed_tests(first_report)
    if not first:
        print("run_suite: ctest failed before running the tests")
        return 1
    print(f"\n== retrying the {len(first)} test(s) that failed", flush=True)
    status = run_ctest(build, options, retry_report, rerun=True)
    again = failed_tests(retry_report)
    if status != 0 and not again:
        print("run_suite: ctest failed before running the retry")
        return 1
    flaky = [name for name in first if name not in again]
    if flaky:
        print("\n== passed only on the second try (flaky):")
        for name in flaky:
            cases = failed_cases(first[name])
            print(f"  {name}" + (": failed first in " + ", ".join(cases) if cases else ""))
    if again:
        print("\n== failed twice:")
        for name, output in again.items():
            cases = failed_cases(output)
            print(f"  {name}" + (": " + ", ".join(cases) if cases else ""))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
