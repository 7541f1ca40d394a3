"""What the scripts' own tests print: a line per case, the count, and the exit status."""


def report(results):
    """results: (name, ok, what happened, output shown on a miss) per case. Returns 1 on a miss."""
    count = misses = 0
    for name, ok, happened, output in results:
        count += 1
        misses += not ok
        print(f"{'ok  ' if ok else 'MISS'} {name}: {happened}")
        if not ok:
            print(output)
    print(f"{count - misses} passed, {misses} failed")
    return 1 if misses else 0
