"""A private X desktop, sound server and home folder for driving the real program.

Everything lives in one temporary folder and is stopped by close(): an Xvfb server with a small
window manager, and, when asked for, a sound server whose default capture source plays a known
input over and over at the real-time rate (ALSA's "default" device reaches it through ALSA's
pulse plugin).

Nothing here waits for a fixed time: every step waits for the state the next one needs, and
HANG only bounds a wait that would otherwise never end.
"""

import array
import collections
import math
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

FRAME_BYTES = 4
BYTES_PER_SECOND = 44100 * FRAME_BYTES
# Generous: the tests must pass on a single loaded core under AddressSanitizer.
HANG = 120

REQUIRED_TOOLS = ("Xvfb", "openbox", "xdotool", "import", "pulseaudio", "lame", "xclip")


class Skip(Exception):
    """The machine cannot start what the test needs."""


def missing_tools():
    return [tool for tool in REQUIRED_TOOLS if shutil.which(tool) is None]


def known_input(seconds, seed):
    """A chord whose loudness changes every half second, with noise in its low bits, so that the
    pictures look like sound and a lost, doubled or shifted frame still shows."""
    generator = random.Random(seed)
    half = 22050
    chord = [math.sin(2 * math.pi * 440 * i / 44100) + math.sin(2 * math.pi * 660 * i / 44100)
             for i in range(half)]
    chord = [value for tone in chord for value in (tone, tone * 0.8)]
    samples = array.array("h")
    for _ in range(seconds * 2):
        loudness = generator.uniform(0.15, 0.8) * 16383
        noise = generator.randbytes(2 * half)
        samples.extend(int(loudness * tone) + (grain >> 1) - 64 for tone, grain in zip(chord, noise))
    if sys.byteorder != "little":
        samples.byteswap()
    return samples.tobytes()


class Desktop:
    def __init__(self, name):
        self.root = tempfile.mkdtemp(prefix=f"korvantel-{name}-")
        self.home = os.path.join(self.root, "home")
        self.env = {
            key: value
            for key, value in os.environ.items()
            if not key.startswith(("XDG_", "QT_", "PULSE_", "ALSA_"))
        }
        self.env["HOME"] = self.home
        for variable in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"):
            folder = os.path.join(self.home, variable.lower())
            os.makedirs(folder)
            self.env[variable] = folder
        runtime = os.path.join(self.root, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.env["XDG_RUNTIME_DIR"] = runtime
        tmp = os.path.join(self.root, "tmp")
        os.makedirs(tmp)
        self.env["TMPDIR"] = tmp
        self.processes = []
        self.feeder = None
        self.feeding = threading.Event()

    # The X server and the window manager.

    def start_display(self):
        read_end, write_end = os.pipe()
        xvfb = self._spawn(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x900x24", "-nolisten",
             "tcp", "-auth", os.path.join(self.root, "xauth")],
            pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise Skip("Xvfb did not start an X server")
        self.env["DISPLAY"] = ":" + number
        self._spawn(["openbox", "--sm-disable"])
        if not self.wait_for(
                lambda: self.run(["xdotool", "getdisplaygeometry"], check=False) is not None, HANG):
            raise Skip("the X server does not answer")
        # A window mapped before the window manager runs is never managed: never focused.
        if not self.wait_for(lambda: int(self.run(["xdotool", "get_num_desktops"], check=False)
                                         or 0) > 0, HANG):
            raise Skip("the window manager did not start")

    # The sound server: a pipe source that plays what the feeder writes, paced in real time.

    def start_sound(self, sound):
        fifo = os.path.join(self.root, "capture.fifo")
        script = os.path.join(self.root, "sound.pa")
        with open(script, "w") as out:
            out.write(
                f"load-module module-pipe-source source_name=known file={fifo} "
                "format=s16le rate=44100 channels=2\n"
                "load-module module-null-sink sink_name=silent\n"
                "load-module module-native-protocol-unix auth-anonymous=1\n"
                "set-default-source known\n")
        self._spawn(
            ["pulseaudio", "-n", "-F", script, "--daemonize=no", "--exit-idle-time=-1",
             "--disallow-exit", "--disable-shm=yes",
             "--log-target=file:" + os.path.join(self.root, "sound.log")])
        if not self.wait_for(lambda: os.path.exists(fifo), HANG):
            raise Skip("the sound server did not start")
        self.write_alsa_config("pcm.!default { type pulse }\nctl.!default { type pulse }\n")
        self.feeder = threading.Thread(target=self._feed, args=(fifo, sound), daemon=True)
        self.feeding.set()
        self.feeder.start()

    def _feed(self, fifo, sound):
        # Opening blocks until the server reads. The input starts again at its end: however long
        # the program takes to start, what it records is a stretch of it. The sleep paces the
        # source at the real-time rate, as a microphone would; it is the source, not a wait.
        chunk = BYTES_PER_SECOND // 50
        assert len(sound) % chunk == 0, "the known input must be whole chunks long"
        with open(fifo, "wb", buffering=0) as out:
            start = time.monotonic()
            offset = 0
            while self.feeding.is_set():
                at = offset % len(sound)
                piece = sound[at:at + chunk]
                try:
                    out.write(piece)
                except (BrokenPipeError, OSError):
                    return
                offset += chunk
                ahead = start + offset / BYTES_PER_SECOND - time.monotonic()
                if ahead > 0:
                    time.sleep(ahead)

    def write_alsa_config(self, text):
        with open(os.path.join(self.home, ".asoundrc"), "w") as out:
            out.write(text)

    # The program.

    def start_program(self, program, extra_env=None):
        env = dict(self.env)
        env.update(extra_env or {})
        self.stderr_path = os.path.join(self.root, "program.stderr")
        stderr = open(self.stderr_path, "wb")
        self.program = subprocess.Popen([program], cwd=self.home, env=env, stdout=stderr,
                                        stderr=stderr, stdin=subprocess.DEVNULL)
        return self.program

    def program_errors(self):
        with open(self.stderr_path, "rb") as errors:
            return errors.read().decode("utf-8", "replace")

    # X helpers.

    def run(self, args, check=True):
        result = subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=HANG)
        if check and result.returncode != 0:
            raise AssertionError(f"{args} failed: {result.stderr}")
        return result.stdout.strip() if result.returncode == 0 else None

    def windows(self, name, visible=True):
        """The windows whose name has name (a regular expression) in it; with visible=False also
        those made but not yet on screen."""
        out = self.run(["xdotool", "search"] + (["--onlyvisible"] if visible else [])
                       + ["--name", name], check=False)
        return out.split() if out else []

    def window_name(self, window):
        return self.run(["xdotool", "getwindowname", window], check=False) or ""

    def wait_for_window(self, name, seconds=HANG):
        found = []

        def look():
            found[:] = self.windows(name)
            return bool(found)

        if not self.wait_for(look, seconds):
            raise AssertionError(f"no window named {name!r} within {seconds} s; "
                                 f"visible: {self.visible_window_names()}")
        return found[-1]

    def wait_for_no_window(self, name, seconds=HANG):
        if not self.wait_for(lambda: not self.windows(name), seconds):
            raise AssertionError(f"window {name!r} still open after {seconds} s")

    def visible_window_names(self):
        out = self.run(["xdotool", "search", "--onlyvisible", "--name", "."], check=False) or ""
        return [self.window_name(window) for window in out.split()]

    def focused_window(self):
        return self.run(["xdotool", "getwindowfocus"], check=False) or ""

    def focused_window_name(self):
        return self.window_name(self.focused_window())

    def wait_for_focus(self, window, seconds=HANG, what=""):
        """Until the window has the keyboard: keys sent before then go elsewhere."""
        if not self.wait_for(lambda: self.focused_window() == window, seconds):
            raise AssertionError(f"{what or self.window_name(window)!r} did not get the focus "
                                 f"within {seconds} s; it is on {self.focused_window_name()!r}")

    # The X server hands a client its key and mouse events in the order they were sent, and the
    # program takes them in that order: events for one window need no pause between them. What
    # an event sets off (a menu, a dialog, a finished command) is waited for by the caller.

    def activate(self, window):
        self.run(["xdotool", "windowactivate", "--sync", window], check=False)
        self.run(["xdotool", "windowfocus", "--sync", window], check=False)
        self.wait_for_focus(window)

    def keys(self, window, *keys):
        self.activate(window)
        self.keys_to_focus(*keys)

    def keys_to_focus(self, *keys):
        """Keys to whatever has the focus now (an open menu, say)."""
        for key in keys:
            self.run(["xdotool", "key", "--clearmodifiers", key])

    def type_text(self, window, text):
        self.activate(window)
        self.run(["xdotool", "type", "--delay", "30", text])

    def click(self, window, x, y):
        self.activate(window)
        self.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"])

    def open_menu(self, window, x, y):
        """Clicks a menu bar's title and waits for its menu: keys sent sooner would go to the
        window under it."""
        before = set(self.all_visible_windows())
        self.click(window, x, y)
        if not self.wait_for(lambda: set(self.all_visible_windows()) - before, HANG):
            raise AssertionError(f"no menu opened at {x}, {y} of {self.window_name(window)!r}")

    def all_visible_windows(self):
        """Every window on screen, with a name or not (menus have none of their own)."""
        out = self.run(["xdotool", "search", "--onlyvisible", "--class", "."], check=False)
        return out.split() if out else []

    def drag(self, window, x, y, to_x, to_y):
        self.activate(window)
        self.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "mousedown", "1"])
        self.run(["xdotool", "mousemove", "--window", window, str(to_x), str(to_y)])
        self.run(["xdotool", "mouseup", "1"])

    def window_size(self, window):
        out = self.run(["xdotool", "getwindowgeometry", "--shell", window])
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def screenshot(self, window, path):
        self.run(["import", "-window", window, path])

    def picture(self, window, box=None):
        """What the window shows, or the part of it in box (x, y, width, height): its width,
        its height and its pixels' (red, green, blue) bytes row by row; None when the window
        cannot be read."""
        crop = ["-crop", "{2}x{3}+{0}+{1}".format(*box)] if box else []
        result = subprocess.run(["import", "-window", window] + crop + ["-depth", "8", "ppm:-"],
                                env=self.env, capture_output=True, timeout=HANG)
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", result.stdout)
        if result.returncode != 0 or not header:
            return None
        return int(header.group(1)), int(header.group(2)), result.stdout[header.end():]

    @staticmethod
    def pixel(picture, x, y):
        """The (red, green, blue) bytes of a picture's pixel at x, y."""
        width, _, rgb = picture
        at = (y * width + x) * 3
        return rgb[at:at + 3]

    def colours(self, window, box=None):
        """How many pixels of each (red, green, blue) colour the window shows, or the part of it
        in box (x, y, width, height); empty when the window cannot be read."""
        picture = self.picture(window, box)
        if picture is None:
            return collections.Counter()
        rgb = picture[2]
        return collections.Counter(zip(rgb[0::3], rgb[1::3], rgb[2::3]))

    def clipboard(self):
        """The text on the clipboard, "" when nobody holds one."""
        return self.run(["xclip", "-o", "-selection", "clipboard"], check=False) or ""

    @staticmethod
    def wait_for(condition, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if condition():
                return True
            time.sleep(0.2)
        return condition()

    def _spawn(self, args, pass_fds=()):
        process = subprocess.Popen(args, env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                                   pass_fds=pass_fds, start_new_session=True)
        self.processes.append(process)
        return process

    def close(self, failed=False):
        if failed and "DISPLAY" in self.env:
            # What the user would have seen, for the test's log.
            path = os.path.join(os.environ.get("KORVANTEL_E2E_FAILURES", tempfile.gettempdir()),
                                f"korvantel-e2e-failure-{os.getpid()}.png")
            if self.run(["import", "-window", "root", path], check=False) is not None:
                print("screen at the failure:", path)
        self.feeding.clear()
        program = getattr(self, "program", None)
        if program is not None and program.poll() is None:
            program.kill()
            program.wait()
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
        if os.environ.get("KORVANTEL_E2E_KEEP"):
            print("kept:", self.root)
        else:
            shutil.rmtree(self.root, ignore_errors=True)
