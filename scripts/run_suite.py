#!/usr/bin/env python3
"""Runs the test suite of a build tree and says what failed and what was skipped.

Usage: run_suite.py BUILD_DIR [--retry] [ctest options...]

Every test runs once; the run fails when a test fails. With --retry a test that failed runs
once more and fails the run only when it fails again; one that passes on the retry is listed
at the end with the cases that failed in it the first time, so a flaky test is seen, not
hidden.

GoogleTest counts a skipped case as passed, so every skipped case is listed at the end, and
the run fails on a skip that is not meant to happen. Only the entry points of child
processes skip by design: cases of a suite whose name ends in "Child", which a parent test
runs in a process of its own and which skip when the suite runs them directly.

Exit status 0 when every test passed (on the first or, with --retry, the second try) and no
case skipped that should have run.
"""

import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

FAILED_CASE = re.compile(r"^\[  FAILED  \] (\S+?)(,| \(|$)", re.MULTILINE)
STARTED_CASE = re.compile(r"^\[ RUN      \] (\S+)$", re.MULTILINE)
# "[  SKIPPED ] Suite.Case (0 ms)"; not the summary "[  SKIPPED ] 2 tests, listed below:".
SKIPPED_CASE = re.compile(r"^\[  SKIPPED \] ([A-Za-z_]\w*(?:/\w+)?\.\w+(?:/\w+)?)", re.MULTILINE)
# Kept whole in the report, so the skip lines of a passed test are there to read.
PASSED_OUTPUT_BYTES = 4 * 1024 * 1024


def run_ctest(build, options, junit, rerun):
    command = ["ctest", "--test-dir", build, "--output-on-failure", "--output-junit", junit,
               "--test-output-truncation", "tail",
               "--test-output-size-passed", str(PASSED_OUTPUT_BYTES)] + options
    if rerun:
        command.append("--rerun-failed")
    print("$ " + " ".join(command), flush=True)
    return subprocess.run(command).returncode


def test_outputs(junit):
    """[(test name, status, output)] of every test in ctest's JUnit report."""
    if not os.path.exists(junit):
        return []
    return [(case.get("name"), case.get("status"), case.findtext("system-out") or "")
            for case in ElementTree.parse(junit).getroot().iter("testcase")]


def failed_tests(junit):
    """{test name: its output} of the tests that failed."""
    return {name: output for name, status, output in test_outputs(junit) if status == "fail"}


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


def skipped_cases(junit):
    """{GoogleTest case: ctest test that skipped it} over the whole report."""
    skipped = {}
    for name, _, output in test_outputs(junit):
        for case in SKIPPED_CASE.findall(output):
            skipped.setdefault(case, name)
    return skipped


def skip_is_meant(case):
    suite = case.split(".", 1)[0].split("/")[-1]
    return suite.endswith("Child")


def report_skips(junit):
    """Lists every skipped case; True when each of them is meant to skip."""
    skipped = skipped_cases(junit)
    if not skipped:
        return True
    meant = sorted(case for case in skipped if skip_is_meant(case))
    unmeant = sorted(case for case in skipped if not skip_is_meant(case))
    if meant:
        print("\n== skipped by design (the entry points of child processes):")
        for case in meant:
            print(f"  {case}")
    if unmeant:
        print("\n== skipped, but should have run:")
        for case in unmeant:
            print(f"  {case} (in {skipped[case]})")
    return not unmeant


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    build = os.path.abspath(argv[1])
    options = argv[2:]
    retry = "--retry" in options
    options = [option for option in options if option != "--retry"]
    first_report = os.path.join(build, "Testing", "first-try.xml")
    retry_report = os.path.join(build, "Testing", "retry.xml")
    for report in (first_report, retry_report):
        if os.path.exists(report):
            os.remove(report)
    status = run_ctest(build, options, first_report, rerun=False)
    skips_ok = report_skips(first_report)
    if status == 0:
        return 0 if skips_ok else 1
    first = failed_tests(first_report)
    if not first:
        print("run_suite: ctest failed before running the tests")
        return 1
    if not retry:
        print("\n== failed:")
        for name, output in first.items():
            cases = failed_cases(output)
            print(f"  {name}" + (": " + ", ".join(cases) if cases else ""))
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
    return 0 if skips_ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
