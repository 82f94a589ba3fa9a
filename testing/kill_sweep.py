"""The kill-point sweep of testing/kill_sweep.sh.

For an add and for a remove, from the same starting state each time:
zelk-plus is killed by SIGKILL, as Task Manager ends a Windows program, at
each of its requests to the system after its start (each write and writev of
its main thread: under Wine every file, rename, wait and output of a Windows
program is one of these), and at points of its compile (the compiler
started, a link half written, the real compile at several moments). Then
the same command runs again, then zelk, and the invariant is checked: no
process of the compile chain is left, no temporary file stays in the base
directory, zelk.exe is a whole image and zelk lists exactly the names of the
map, which holds what the command asked for.

Usage: kill_sweep.py SANDBOX BASE (the environment from enter_sandbox)."""

import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import time

SANDBOX, BASE = sys.argv[1], sys.argv[2]
PREFIX = os.environ["WINEPREFIX"]
BASE_WIN = "D:\\desktop\\系统工具\\tovrik"
PROGRAMS = os.path.join(SANDBOX, "drive_d", "zelk-sweep")
PROGRAMS_WIN = "D:\\zelk-sweep"
GXX_LOG = os.path.join(PREFIX, "drive_c", "mingw64-tool", "mingw64", "bin", "g++.log")
LOGS = os.path.join(SANDBOX, "logs")
RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wine-runner.sh")


def wine(program, args, tracer=()):
    """A program of the base directory under Wine, through `tracer` (strace
    and its options) when given, started by wine-runner.sh's wine_tool from a
    shell that sources it: the program is that shell's one child."""
    return ["sh", "-c", '. "$0" && wine_tool "$@"', RUNNER, *tracer,
            "wine", BASE_WIN + "\\" + program, *args]


def child_of(pid):
    """The one child of process `pid`, or None once it has none."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, "rb") as f:
                # The parent follows the name, which is in brackets and may
                # hold anything.
                if int(f.read().rsplit(b")", 1)[1].split()[1]) == pid:
                    return int(entry)
        except (OSError, IndexError, ValueError):
            continue
    return None


def run(command, env=None):
    """Runs a command with no input; its output and exit code."""
    out = os.path.join(LOGS, "run.out")
    with open(out, "wb") as f:
        rc = subprocess.call(command, stdin=subprocess.DEVNULL, stdout=f, stderr=f, env=env)
    with open(out, "rb") as f:
        return rc, f.read().decode("utf-8", "replace")


def environment(fake=None):
    env = dict(os.environ)
    env.pop("ZELK_FAKE_GXX", None)
    if fake:
        env["ZELK_FAKE_GXX"] = fake
    return env


def chain_processes():
    """The Wine processes of this sandbox that belong to a compile chain."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                if ("WINEPREFIX=" + PREFIX).encode() not in f.read().split(b"\0"):
                    continue
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                cmdline = f.read().replace(b"\0", b" ").decode("utf-8", "replace").lower()
        except OSError:
            continue
        if "cmd.exe" in cmdline or "g++.exe" in cmdline:
            found.append(pid + " " + cmdline.strip())
    return found


def wait_for_chain_end():
    """What of the chain still ran once the wineserver had time to end it;
    that is then ended, so that it cannot disturb the points after it."""
    for _ in range(100):
        if not chain_processes():
            return []
        time.sleep(0.05)
    left = chain_processes()
    for process in left:
        try:
            os.kill(int(process.split()[0]), signal.SIGKILL)
        except OSError:
            pass
    return left


def is_whole_image(path):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return False
    if len(data) < 64 or data[:2] != b"MZ":
        return False
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if pe + 24 > len(data) or data[pe:pe + 4] != b"PE\0\0":
        return False
    sections, optional = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional
    if table + 40 * sections > len(data):
        return False
    for i in range(sections):
        raw_size, raw_start = struct.unpack_from("<II", data, table + 40 * i + 16)
        if raw_size and raw_start + raw_size > len(data):
            return False
    return True


def map_names():
    path = os.path.join(BASE, "exe-map.json")
    if not os.path.exists(path) or os.path.getsize(path) == 0:
        return []
    with open(path, encoding="utf-8") as f:
        return [name for name, _ in json.load(f, object_pairs_hook=lambda pairs: pairs)]


def listed_names(listing):
    """The names zelk lists: each entry line is two spaces, the name, the path."""
    names = []
    for line in listing.replace("\r", "").split("\n"):
        if line.startswith("  ") and not line.startswith("   "):
            names.append(line.split()[0])
    return names


def restore(snapshot):
    shutil.rmtree(BASE)
    shutil.copytree(snapshot, BASE, symlinks=True)
    if os.path.exists(GXX_LOG):
        os.remove(GXX_LOG)


def temporaries():
    return sorted(name for name in os.listdir(BASE) if name.lower().endswith(".tmp"))


def check(case):
    """The same command again, then zelk; the faults found, and the repair line."""
    faults = []
    left = wait_for_chain_end()
    if left:
        faults.append("compile chain outlived the run: " + "; ".join(left))
    rc, output = run(wine("zelk-plus.exe", case["args"]), environment())
    first = output.split("\n", 1)[0].strip()
    repair = first if first.startswith(("已修复", "无法确认", "警告: zelk.exe 与", "警告: 无法确认")) else ""
    expected = case["answer"].get(rc)
    if expected is None or expected not in output:
        faults.append("the same command again: exit %d, %r" % (rc, output[-300:]))
    if map_names() != case["map"]:
        faults.append("map %r" % map_names())
    launcher = os.path.join(BASE, "zelk.exe")
    if not is_whole_image(launcher):
        faults.append("zelk.exe not whole" if os.path.exists(launcher) else "no zelk.exe")
    else:
        zrc, listing = run(wine("zelk.exe", []), environment())
        if zrc != 0 or listed_names(listing) != map_names():
            faults.append("zelk lists %r, the map holds %r" % (listed_names(listing), map_names()))
        elif "zelk-plus --rebuild" in listing:
            faults.append("zelk cannot tell it is in step: " + listing.rstrip().rsplit("\n", 1)[-1])
    if temporaries():
        faults.append("temporaries left: %r" % temporaries())
    if wait_for_chain_end():
        faults.append("compile chain outlived the next run")
    return faults, repair


def kill_points(case, snapshot):
    """The calls of one whole run, after its first look at the map, to kill it
    at: (call, n) for the nth write or writev of its main thread. Each byte
    of output is a write of its own and a request of its own: those are left
    out, since a kill there is one between the moments that change files."""
    restore(snapshot)
    trace = os.path.join(LOGS, "count.trace")
    subprocess.call(wine("zelk-plus.exe", case["args"],
                         ["strace", "-qq", "-o", trace, "-e", "trace=write,writev,newfstatat"]),
                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL, env=environment())
    calls = []  # (call, n, fd, bytes written)
    counts = {"write": 0, "writev": 0}
    start = None
    with open(trace, encoding="utf-8", errors="replace") as f:
        for line in f:
            call = line.split("(", 1)[0]
            if call == "newfstatat" and "exe-map.json" in line and start is None:
                start = len(calls)
            if call in counts:
                counts[call] += 1
                fd = line[len(call) + 1:].split(",", 1)[0]
                size = line.rsplit("=", 1)[-1].strip()
                calls.append((call, counts[call], fd, size))
    # The output's file: where one byte at a time goes.
    singles = {}
    for call, _, fd, size in calls:
        if call == "write" and size == "1":
            singles[fd] = singles.get(fd, 0) + 1
    output_fd = max(singles, key=singles.get) if singles else None
    points = []
    for i in range(start or 0, len(calls)):
        call, n, fd, _ = calls[i]
        if call == "write" and fd == output_fd:
            continue
        # The request that hands a byte of output its file.
        if call == "write" and i + 1 < len(calls) and calls[i + 1][0] == "write" and \
                calls[i + 1][2] == output_fd:
            continue
        points.append((call, n))
    return points


def kill_at_request(case, call, n):
    tracer = ["strace", "-qq", "-o", "/dev/null", "-e", "trace=" + call,
              "-e", "inject=%s:signal=KILL:when=%d" % (call, n)]
    rc, output = run(wine("zelk-plus.exe", case["args"], tracer), environment())
    return rc in (-signal.SIGKILL, 128 + signal.SIGKILL), output


def kill_in_compile(case, fake, moment, delay=0.0):
    """Starts the command and kills it once `moment` shows, `delay` seconds later."""
    out = open(os.path.join(LOGS, "compile.out"), "wb")
    process = subprocess.Popen(wine("zelk-plus.exe", case["args"]), stdin=subprocess.DEVNULL,
                               stdout=out, stderr=out, env=environment(fake))
    reached = False
    for _ in range(3000):
        if process.poll() is not None:
            break
        if moment():
            reached = True
            break
        time.sleep(0.01)
    if reached and delay:
        time.sleep(delay)
    program = child_of(process.pid) if process.poll() is None else None
    if program:
        os.kill(program, signal.SIGKILL)
    process.wait()
    out.close()
    return reached and program is not None


def compile_started():
    return os.path.exists(GXX_LOG) and os.path.getsize(GXX_LOG) > 0


def fragment_written():
    path = os.path.join(BASE, "zelk.exe")
    return os.path.exists(path) and os.path.getsize(path) == 4096


def main():
    os.makedirs(PROGRAMS, exist_ok=True)
    stage = os.path.join(SANDBOX, "stage")
    for name in ("alpha", "beta"):
        shutil.copy(os.path.join(stage, "zelk-plus.exe"), os.path.join(PROGRAMS, name + ".exe"))
    for name in os.listdir(stage):
        shutil.copy(os.path.join(stage, name), BASE)
    alpha, beta = PROGRAMS_WIN + "\\alpha.exe", PROGRAMS_WIN + "\\beta.exe"
    # The starting states: a launcher built for alpha, and one for both.
    snapshots = {}
    for name, path in (("one", alpha), ("two", beta)):
        rc, output = run(wine("zelk-plus.exe", [path]), environment())
        assert rc == 0 and "zelk.exe 已重编" in output, output
        snapshots[name] = os.path.join(SANDBOX, "snapshot-" + name)
        shutil.copytree(BASE, snapshots[name], symlinks=True)
    cases = [
        {"what": "add", "args": [beta], "snapshot": snapshots["one"], "map": ["alpha", "beta"],
         "answer": {0: "beta"}},
        {"what": "remove", "args": ["--remove", "alpha"], "snapshot": snapshots["two"],
         "map": ["beta"], "answer": {0: "已移除: alpha", 1: "未找到: alpha"}},
    ]
    failures = 0
    for case in cases:
        requests = kill_points(case, case["snapshot"])
        points = [("%s #%d" % (call, n), lambda call=call, n=n: kill_at_request(case, call, n))
                  for call, n in requests]
        points.append(("compile started", lambda: kill_in_compile(case, "sleep:600", compile_started)))
        points.append(("link half written", lambda: kill_in_compile(case, "fragment", fragment_written)))
        # The compile of a small table takes well under a second: finer steps
        # early, and the points it ended before are named at the end.
        for delay in (0.0, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4, 0.5, 0.7, 1.0):
            points.append(("real compile +%.1f s" % delay,
                           lambda delay=delay: kill_in_compile(case, None, compile_started, delay)))
        killed = passed = 0
        missed = []
        repairs = {}
        started = time.time()
        for label, kill in points:
            restore(case["snapshot"])
            if not kill():
                missed.append(label)
                continue
            killed += 1
            faults, repair = check(case)
            if faults:
                failures += 1
                print("FAIL %s, killed at %s: %s" % (case["what"], label, "; ".join(faults)),
                      flush=True)
            else:
                passed += 1
                repairs[repair or "(nothing to repair)"] = repairs.get(repair or "(nothing to repair)", 0) + 1
        print("%s: %d requests after the start and %d points in the compile; "
              "%d runs killed, %d passed, in %.0f s" % (
                  case["what"], len(requests), len(points) - len(requests), killed, passed,
                  time.time() - started))
        for line, count in sorted(repairs.items(), key=lambda item: -item[1]):
            print("  %4d  %s" % (count, line))
        if missed:
            print("  ended before its kill: " + ", ".join(missed))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
