#!/usr/bin/env python3
"""Start-up of korekta-bloku against two Qt Widgets baselines, all run
alternately in the same session: milliseconds from process start to the
first painted window, and peak resident memory (KiB). The baselines are an
empty window (no font loaded) and a window with korekta-bloku's texts in
its font (gui_baseline --texts), so the ratio to the second is the cost of
our own code; both ratios are printed. The window program is measured as
korekta-bloku-probe, its test-only twin with the same start-up; it and the
baselines print "first-paint-ns <steady clock>" and quit when
ZORV_UI_FIRST_PAINT is set (korekta-bloku itself reads no environment).

The program runs from a private copy of itself and the interface library
in a temp folder, so its zorvcfg.ini lands there.

  gui_startup.py --program bin/korekta-bloku-probe --library bin/libFMInterfaceDLL.so \\
                 --baseline bin/gui_baseline [--platform offscreen|xcb] [--runs 15]

For xcb run the script under xvfb-run -a."""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TIMEOUT_S = 30


def run_once(command, env, cwd):
    start = time.monotonic_ns()
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            env=env, cwd=cwd)
    painted = None
    deadline = time.monotonic() + TIMEOUT_S
    for line in proc.stdout:
        if line.startswith(b"first-paint-ns "):
            painted = int(line.split()[1])
        if time.monotonic() > deadline:
            break
    if painted is None:
        proc.kill()
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    if painted is None:
        raise RuntimeError(f"{' '.join(command)} never reported its first paint (exit {proc.returncode}); "
                           "is the interface library next to it?")
    return (painted - start) / 1e6, usage.ru_maxrss


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--program", required=True)
    ap.add_argument("--library", required=True)
    ap.add_argument("--baseline", required=True)
    ap.add_argument("--platform", default="offscreen", choices=["offscreen", "xcb"])
    ap.add_argument("--runs", type=int, default=15)
    ap.add_argument("--warmup", type=int, default=2)
    args = ap.parse_args()

    if args.platform == "xcb" and not os.environ.get("DISPLAY"):
        sys.exit("--platform xcb needs a display: run under xvfb-run -a")

    env = dict(os.environ, QT_QPA_PLATFORM=args.platform, ZORV_UI_FIRST_PAINT="1")
    env.pop("ZORV_UI_SCREENSHOT", None)
    with tempfile.TemporaryDirectory(prefix="gui-startup-") as folder:
        program = shutil.copy2(args.program, folder)
        shutil.copy2(args.library, folder)
        baseline = os.path.abspath(args.baseline)
        subjects = {"korekta-bloku": [program], "baseline": [baseline], "texts": [baseline, "--texts"]}
        results = {name: ([], []) for name in subjects}
        for i in range(args.warmup + args.runs):
            for name, command in subjects.items():
                ms, rss = run_once(command, env, folder)
                if i >= args.warmup:
                    results[name][0].append(ms)
                    results[name][1].append(rss)

    print(f"platform {args.platform}, {args.runs} runs each after {args.warmup} warm-up, alternating")
    print(f"{'program':<14} {'first paint ms (median / min / max)':>38} {'peak RSS KiB (median)':>22}")
    for name, (times, rss) in results.items():
        print(f"{name:<14} {statistics.median(times):>16.1f} / {min(times):6.1f} / {max(times):6.1f}"
              f" {statistics.median(rss):>22.0f}")
    print("baseline: an empty window; texts: the window's texts in its font, in Qt's own widgets")

    def ratio(over, under):
        (over_t, over_m), (under_t, under_m) = results[over], results[under]
        print(f"ratio {over} / {under}: first paint {statistics.median(over_t) / statistics.median(under_t):.2f}x,"
              f" peak RSS {statistics.median(over_m) / statistics.median(under_m):.2f}x")

    ratio("korekta-bloku", "baseline")
    ratio("korekta-bloku", "texts")
    ratio("texts", "baseline")


if __name__ == "__main__":
    main()
