#!/usr/bin/env python3
"""Plays the real program with seeded random input and fails on what a player's hands must never cause.

    tools/random_input_session.py [--build DIR] [--seed N] [--minutes M] [--hang-seconds S]
                                  [--beat-frames N] [--ubsan-suppressions FILE] [--leave] [--keep]

The program (DIR/quorvane, by default build/; point it at the ASan+UBSan build to hear the sanitizers) starts a
quick-start game on a private Xvfb display with a temporary home. For M minutes it then gets random xdotool input
drawn from the seed alone: clicks of every button, drags, the wheel, keys (letters, F1-F12, Escape, Enter, Tab,
arrows), the console ("~", a line typed, Enter) and typed text, spread over the whole window and over the windows
and buttons the interface names in its "UI rect" marks (QUORVANE_TEST_UI_RECTS), which F2-F6 and Escape open. The
same seed gives the same sequence of actions (written to actions.txt in the run's folder); a point inside a named
window is placed at the drawn fraction of that window's newest rectangle. Clicks on the game menu's Main menu and
Quit are dropped unless --leave is given. Then the program is asked to close as a
window manager's close button asks, and must end with status 0.

It fails (exit status 1) on a sanitizer report, a crash report (.mdmp), an exit status other than 0, a fault the
program logs itself (a script exception, an interface script error, a formula error), or a hang: no
"Test frame beat" line (QUORVANE_TEST_FRAME_BEAT) in the log for S seconds, or no end S seconds after the close.
A hung program's threads go to hang_threads.txt in the run's folder (gdb, when installed) before it is killed. A program that leaves by itself
(random input found Quit) is started again and the session goes on with the same stream of actions.
Only the processes this tool started are signalled, by the ids it recorded. An ASan+UBSan build draws a few frames a
second: give it --beat-frames 5 and --hang-seconds 180.
"""
import argparse
import ctypes
import ctypes.util
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SCREEN = (1280, 1024)
SANITIZER = re.compile(r"ERROR: AddressSanitizer|runtime error: |ERROR: LeakSanitizer|WARNING: ThreadSanitizer")
# Lines with which the program logs a fault of its own.
LOGGED_FAULT = re.compile(r"Script Exception|Interface script error|Formula Error|Building minidump")
UI_RECT = re.compile(r'^UI rect "([^"]+)": (-?\d+) (-?\d+) (\d+) (\d+)( hidden)?$')
# Buttons whose click leaves the game on purpose; clicks there are dropped so that the session stays in play.
LEAVING = ("gui.escape.quit", "gui.escape.main_menu")

# The interface's named elements, by name or by prefix ("research.tech:" stands for any technology button; "*" for
# any element shown at the time).
NAMED = [
    "top_bar", "top_bar.pause", "top_bar.slow_down", "top_bar.speed_up", "top_bar.speed", "top_bar.messages",
    "top_bar.designer", "top_bar.research", "top_bar.diplomacy", "top_bar.fleets", "top_bar.system",
    "top_bar.resource:", "message_log", "message_log.filter", "selection", "selection.name",
    "designer", "designer.cell:", "designer.hull:", "designer.part:", "designer.name", "designer.save",
    "research", "research.tech:", "research.close",
    "diplomacy", "diplomacy.accept", "diplomacy.clause:", "diplomacy.empires", "diplomacy.peace",
    "diplomacy.propose", "diplomacy.reject", "diplomacy.relation", "diplomacy.treaties", "diplomacy.war",
    "fleets", "fleets.add", "fleets.disband", "fleets.form", "fleets.formation", "fleets.list", "fleets.name",
    "fleets.rename", "fleets.select",
    "planet_window", "planet_window.build:", "planet_window.build_structure", "planet_window.count",
    "planet_window.docked", "planet_window.docked.launch", "planet_window.docked.launch_all", "planet_window.down",
    "planet_window.governor", "planet_window.governor_type", "planet_window.multi", "planet_window.multi.count",
    "planet_window.multi.ok", "planet_window.pause", "planet_window.remove", "planet_window.remove_structure",
    "planet_window.repeat", "planet_window.structure_choice", "planet_window.up",
    "gui.escape", "gui.escape.resume", "gui.escape.save", "gui.escape.quicksave", "gui.escape.options",
    "gui.orders", "tutorial", "designer.size_up", "designer.size_down", "galaxy.name:",
    "*", "*", "*", "*", "*", "*",  # any element shown at the time
]
KEYS = (["F%d" % n for n in range(1, 13)] + ["Escape", "Return", "Tab", "space", "BackSpace", "Delete", "Home",
        "End", "Prior", "Next", "Left", "Right", "Up", "Down", "plus", "minus", "comma", "period"] +
        [chr(c) for c in range(ord("a"), ord("z") + 1)] + [str(d) for d in range(10)] +
        ["ctrl+a", "ctrl+c", "ctrl+v", "shift+Tab", "ctrl+1", "ctrl+2", "shift+Left", "ctrl+s"])
WINDOW_KEYS = ["F2", "F3", "F4", "F5", "F6", "Escape"]
# Console lines: commands that stay inside the game (no network, no video mode), given odd numbers.
COMMANDS = ["fov", "shake", "aspect", "zplane", "cam_offset", "set_y_offset", "cl_showfps", "list_designs",
            "list_systems", "list_stats", "list_states", "list_orders", "dump_actions", "count_callbacks", "zoom_to",
            "toggle_gui", "game_setting", "emp_setting", "emp_see_all", "sv_cheats", "add_resource", "add_emp_stat",
            "cam_mode", "freeform", "update_falloff", "set_ambient", "cl_empire_colors", "dbg_flag", "destroy",
            "set_owner", "create_ship", "say", "nick", "players", "ai", "bind", "nosuchcommand"]
ODD_WORDS = ["0", "-1", "1e308", "-1e308", "nan", "inf", "-inf", "2147483648", "-2147483649", "4294967296",
             "0x7fffffff", "1e-320", "", "\"", "\"\"", "Metals", "Scout", "%s%n", "..", "/", "\\"]
TEXT_CHARS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,-_+=%$#@!?/:;'\"()[]{}<>*&^|~`"


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def ask_window_to_close(display, window):
    """Sends WM_DELETE_WINDOW to the window, as a window manager's close button does."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    handle = x11.XOpenDisplay(display.encode())
    if not handle:
        return False
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(handle, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(handle, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(handle, window, 0, 0, ctypes.byref(event))
    x11.XCloseDisplay(handle)  # flushes the request
    return True


def draw_actions(rng):
    """The endless stream of actions of one seed: tuples that name what to do, never screen state."""
    while True:
        kind = rng.choices(["click", "named_click", "drag", "wheel", "key", "window_key", "console", "type"],
                           weights=[22, 26, 8, 8, 20, 9, 4, 3])[0]
        if kind in ("click", "named_click"):
            button = rng.choices(["1", "3", "2"], weights=[6, 3, 1])[0]
            repeat = rng.choices([1, 2], weights=[5, 1])[0]
            where = (rng.choice(NAMED), rng.randrange(1 << 16), rng.random(), rng.random()) \
                if kind == "named_click" else (None, 0, rng.random(), rng.random())
            yield ("click", button, repeat, where)
        elif kind == "drag":
            button = rng.choices(["1", "3", "2"], weights=[6, 3, 1])[0]
            points = [(rng.random(), rng.random()) for _ in range(rng.randint(2, 4))]
            yield ("drag", button, points)
        elif kind == "wheel":
            yield ("wheel", rng.choice(["4", "5"]), rng.randint(1, 8), (rng.random(), rng.random()))
        elif kind == "key":
            yield ("key", rng.choice(KEYS))
        elif kind == "window_key":
            yield ("key", rng.choice(WINDOW_KEYS))
        elif kind == "console":
            words = [rng.choice(COMMANDS)] + [rng.choice(ODD_WORDS + [str(rng.randint(-10 ** 6, 10 ** 6))])
                                              for _ in range(rng.randint(0, 3))]
            yield ("console", " ".join(words), rng.random() < 0.7)
        else:
            yield ("type", "".join(rng.choice(TEXT_CHARS) for _ in range(rng.randint(1, 24))))


class Session:
    def __init__(self, args):
        self.args = args
        self.program = os.path.join(args.build, "quorvane")
        self.run = tempfile.mkdtemp(prefix="qv_random_input.")
        self.home = os.path.join(self.run, "home")
        self.root = os.path.join(self.home, "Documents", "My Games", "Quorvane")
        os.makedirs(self.root)
        self.xvfb = None
        self.display = ""
        self.proc = None
        self.starts = 0
        self.log_path = os.path.join(self.root, "log.txt")
        self.log_offset = 0
        self.rects = {}
        self.last_beat = 0
        self.last_beat_time = time.monotonic()
        self.window = 0
        self.logged_faults = []
        self.actions = open(os.path.join(self.run, "actions.txt"), "w")

    # --- processes -------------------------------------------------------------------------------------------------
    def start_x(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % SCREEN,
                                      "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                                     stderr=open(os.path.join(self.run, "xvfb.log"), "w"))
        os.close(write)
        with os.fdopen(read) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise SystemExit("random input: Xvfb did not report a display (see %s)" % self.run)
        self.display = ":" + number

    def environment(self):
        env = dict(os.environ)
        env.update({"HOME": self.home, "XDG_DOCUMENTS_DIR": os.path.join(self.home, "Documents"),
                    "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"), "DISPLAY": self.display,
                    "ALSOFT_DRIVERS": "null", "QUORVANE_TEST_UI_RECTS": "1",
                    "QUORVANE_TEST_FRAME_BEAT": str(self.args.beat_frames), "QUORVANE_TEST_SEED": str(self.args.seed % 16000000 + 1),
                    # Leaks are not looked for (the system's graphics and sound libraries keep what they keep).
                    "ASAN_OPTIONS": "detect_leaks=0:abort_on_error=0:exitcode=23",
                    "UBSAN_OPTIONS": "halt_on_error=1:print_stacktrace=1:exitcode=23"})
        if self.args.ubsan_suppressions:
            env["UBSAN_OPTIONS"] += ":suppressions=" + os.path.abspath(self.args.ubsan_suppressions)
        return env

    def start_program(self):
        self.starts += 1
        out = open(os.path.join(self.run, "program%d.out" % self.starts), "w")
        self.proc = subprocess.Popen([os.path.abspath(self.program), "-quickstart", "-verbose"], cwd=os.getcwd(),
                                     env=self.environment(), stdout=out, stderr=subprocess.STDOUT)
        self.window = 0
        self.last_beat_time = time.monotonic()
        self.rects = {}
        # The log is written anew by each start.
        self.log_offset = 0
        self.note("start %d: pid %d" % (self.starts, self.proc.pid))

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def signal_program(self, number):
        # Only the program this session started, while it has not been waited for.
        if self.running() and self.proc.pid > 1:
            os.kill(self.proc.pid, number)

    def threads_of_hung_program(self):
        if shutil.which("gdb") and self.running() and self.proc.pid > 1:
            result = subprocess.run(["gdb", "-p", str(self.proc.pid), "-batch", "-ex", "thread apply all bt 30"],
                                    capture_output=True, text=True, timeout=120)
            with open(os.path.join(self.run, "hang_threads.txt"), "w") as f:
                f.write(result.stdout + result.stderr)
            return result.stdout
        return ""

    def stop(self):
        if self.running():
            self.signal_program(signal.SIGKILL)
            self.proc.wait()
        if self.xvfb and self.xvfb.poll() is None and self.xvfb.pid > 1:
            self.xvfb.terminate()
            self.xvfb.wait()

    # --- what the program says -------------------------------------------------------------------------------------
    def read_log(self):
        try:
            with open(self.log_path, "rb") as f:
                f.seek(self.log_offset)
                data = f.read()
        except OSError:
            return
        end = data.rfind(b"\n")
        if end < 0:
            return
        self.log_offset += end + 1
        for line in data[:end].decode("utf-8", "replace").split("\n"):
            if LOGGED_FAULT.search(line):
                self.logged_faults.append(line)
            if line.startswith("Test frame beat "):
                self.last_beat = int(line.split()[-1])
                self.last_beat_time = time.monotonic()
            m = UI_RECT.match(line)
            if m:
                self.rects[m.group(1)] = (int(m.group(2)), int(m.group(3)), int(m.group(4)), int(m.group(5)),
                                          not m.group(6))

    def output(self):
        with open(os.path.join(self.run, "program%d.out" % self.starts), errors="replace") as f:
            return f.read()

    def crash_reports(self):
        return [name for name in os.listdir(self.root) if name.endswith(".mdmp")]

    def fault(self, what):
        """Stops with the fault, its seed and the run's folder (kept)."""
        out = self.output()
        m = SANITIZER.search(out)
        if m:
            sys.stderr.write(out[max(0, m.start() - 200):m.start() + 6000] + "\n")
        else:
            sys.stderr.write(out[-3000:] + "\n")
        for report in self.crash_reports():
            with open(os.path.join(self.root, report), errors="replace") as f:
                sys.stderr.write(f.read()[:6000] + "\n")
        sys.stderr.write("random input: seed %d: %s (run folder %s)\n" % (self.args.seed, what, self.run))
        self.stop()
        self.actions.close()
        sys.exit(1)

    def check_ended(self):
        """After the program ended: any report is a fault; a clean exit is the player's Quit."""
        status = self.proc.wait()
        if os.path.exists(self.log_path):
            shutil.copy(self.log_path, os.path.join(self.run, "log%d.txt" % self.starts))
        if SANITIZER.search(self.output()):
            self.fault("a sanitizer report")
        if self.crash_reports():
            self.fault("a crash report")
        if status != 0:
            self.fault("the program ended with status %d" % status)
        self.read_log()
        if self.logged_faults:
            sys.stderr.write("\n".join(self.logged_faults[:20]) + "\n")
            self.fault("the program logged %d fault line(s)" % len(self.logged_faults))

    def note(self, text):
        self.actions.write("# %s\n" % text)
        self.actions.flush()

    # --- input -------------------------------------------------------------------------------------------------------
    def xdotool(self, *arguments):
        try:
            subprocess.run(["xdotool"] + list(arguments), env=dict(os.environ, DISPLAY=self.display),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        except subprocess.TimeoutExpired:
            self.fault("xdotool did not end within 30 s")

    def find_window(self):
        result = subprocess.run(["xdotool", "search", "--name", "^Quorvane$"], env=dict(os.environ, DISPLAY=self.display),
                                capture_output=True, text=True, timeout=30)
        ids = result.stdout.split()
        self.window = int(ids[0]) if ids else 0
        if self.window:
            self.xdotool("windowfocus", "--sync", str(self.window))

    def point(self, where):
        name, index, fx, fy = where
        box = None
        if name:
            matches = sorted(n for n, r in self.rects.items() if r[4] and (name in (n, "*") or (
                name.endswith(":") and n.startswith(name))))
            if matches:
                box = self.rects[matches[index % len(matches)]]
        x, y, w, h = (box[0], box[1], box[2], box[3]) if box else (0, 0, SCREEN[0], SCREEN[1])
        return (min(SCREEN[0] - 1, max(0, x + int(fx * w))), min(SCREEN[1] - 1, max(0, y + int(fy * h))))

    def leaves(self, px, py):
        if self.args.leave:
            return False
        for name in LEAVING:
            r = self.rects.get(name)
            if r and r[4] and r[0] <= px < r[0] + r[2] and r[1] <= py < r[1] + r[3]:
                return True
        return False

    def perform(self, action):
        self.actions.write(repr(action) + "\n")
        kind = action[0]
        if kind == "click":
            px, py = self.point(action[3])
            if self.leaves(px, py):
                return self.note("dropped: the click would leave the game")
            self.xdotool("mousemove", str(px), str(py), "click", "--repeat", str(action[2]), "--delay", "80", action[1])
        elif kind == "drag":
            points = [self.point((None, 0, fx, fy)) for fx, fy in action[2]]
            if any(self.leaves(px, py) for px, py in points):
                return self.note("dropped: the drag would leave the game")
            steps = ["mousemove", str(points[0][0]), str(points[0][1]), "mousedown", action[1]]
            for px, py in points[1:]:
                steps += ["sleep", "0.05", "mousemove", str(px), str(py)]
            steps += ["sleep", "0.05", "mouseup", action[1]]
            self.xdotool(*steps)
        elif kind == "wheel":
            px, py = self.point((None, 0) + action[3])
            self.xdotool("mousemove", str(px), str(py), "click", "--repeat", str(action[2]), "--delay", "30", action[1])
        elif kind == "key":
            self.xdotool("key", action[1])
        elif kind == "console":
            self.xdotool("key", "asciitilde")
            self.xdotool("type", "--delay", "15", action[1])
            self.xdotool("key", "Return" if action[2] else "Escape")
            self.xdotool("key", "asciitilde")
        elif kind == "type":
            self.xdotool("type", "--delay", "15", action[1])

    # --- the session -------------------------------------------------------------------------------------------------
    def wait_for_game(self):
        deadline = time.monotonic() + self.args.hang_seconds * 3
        while time.monotonic() < deadline:
            if not self.running():
                self.check_ended()
                self.fault("the program ended before its game started")
            self.read_log()
            if self.last_beat_time and "top_bar" in self.rects:
                self.find_window()
                if self.window:
                    return
            time.sleep(0.5)
        self.threads_of_hung_program()
        self.fault("no game within %d s of the start" % (self.args.hang_seconds * 3))

    def check_alive(self):
        self.read_log()
        if time.monotonic() - self.last_beat_time > self.args.hang_seconds:
            self.threads_of_hung_program()
            self.fault("a hang: no frame drawn for %d s (last beat at frame %d)" % (self.args.hang_seconds,
                                                                                   self.last_beat))

    def play(self):
        self.start_x()
        self.start_program()
        self.wait_for_game()
        stream = draw_actions(random.Random(self.args.seed))
        end = time.monotonic() + self.args.minutes * 60
        count = 0
        while time.monotonic() < end:
            if not self.running():
                self.check_ended()
                self.note("the program left by itself (a Quit); started again")
                self.start_program()
                self.wait_for_game()
            self.perform(next(stream))
            count += 1
            if count % 25 == 0:
                self.find_window()  # focus back on the game window (and it is still there)
            self.check_alive()
            time.sleep(0.05)
        self.note("%d actions; closing" % count)
        self.read_log()
        if self.window:
            ask_window_to_close(self.display, self.window)
        deadline = time.monotonic() + self.args.hang_seconds
        asked = time.monotonic()
        while self.running() and time.monotonic() < deadline:
            time.sleep(0.2)
            # A close the interface is not ready to take (a modal step under way) is asked again.
            if time.monotonic() - asked > 10 and self.window:
                ask_window_to_close(self.display, self.window)
                asked = time.monotonic()
        if self.running():
            self.threads_of_hung_program()
            self.fault("a hang: the program did not end within %d s of the close" % self.args.hang_seconds)
        self.check_ended()
        self.actions.close()
        print("random input: seed %d: %d actions over %.1f minutes in %d start(s), no fault (frames to %d)" %
              (self.args.seed, count, self.args.minutes, self.starts, self.last_beat))
        self.stop()
        if not self.args.keep:
            shutil.rmtree(self.run)
        else:
            print("random input: run folder %s" % self.run)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default="build", help="build folder holding quorvane")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--minutes", type=float, default=2)
    parser.add_argument("--hang-seconds", type=int, default=120,
                        help="the longest time without a drawn frame (a sanitized build loads slowly)")
    parser.add_argument("--beat-frames", type=int, default=10, help="frames between two beat lines in the log")
    parser.add_argument("--ubsan-suppressions", default="",
                        help="a UBSan suppressions file for known reports (it holds for checks built recoverable)")
    parser.add_argument("--leave", action="store_true",
                        help="clicks on Main menu and Quit are sent too (the main menu, the lobby and loading in play)")
    parser.add_argument("--keep", action="store_true", help="keep the run's folder after a clean run")
    args = parser.parse_args()
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    if not os.access(os.path.join(args.build, "quorvane"), os.X_OK):
        sys.exit("random input: no program at %s/quorvane" % args.build)
    session = Session(args)
    try:
        session.play()
    finally:
        session.stop()


if __name__ == "__main__":
    main()
