#!/usr/bin/env python3
"""Drives the real program on a real X server with key and mouse events only, and checks the
files it writes.

    korvantel_e2e.py PROGRAM journey [SCREENSHOT_FOLDER]
    korvantel_e2e.py PROGRAM editing
    korvantel_e2e.py PROGRAM failure

journey: record a track from a sound server's capture source that plays a known input, and
close the program. editing: copy, paste and save with keys over and over in an editor, then
leave the program through File > Exit without saving. failure: a capture device that cannot be opened and a track folder without
a free name: clear boxes, nothing written, a clean close.
Exit status 77 means the machine cannot start an X server (the test is skipped).
"""

import array
import os
import random
import re
import struct
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import (  # noqa: E402
    BYTES_PER_SECOND, HANG, Desktop, Skip, known_input, missing_tools)

MAIN_WINDOW = "Korvantel CD Recorder and Editor"
SPLASH = "^Korvantel CD Recorder$"
# The editor's wave, not selected and selected: the editor draws it only once it has read the
# sound's length.
WAVE_COLOURS = ((255, 255, 0), (0, 255, 0))
SELECTED_WAVE_COLOUR = (0, 255, 0)
SCOPE_COLOUR = (255, 255, 0)
# The main window's scope above 45 % of the full scale: at the level's starting 50 % the input
# never reaches there, at the full level its louder half seconds do.
SCOPE_LOUD_BAND = (196, 55, 543, 26)
# The editor's time ruler, under the wave: black, with a tick from its top row down at each
# label. It is drawn for the length the editor's last overview reported.
RULER_HEIGHT = 36
RULER_BACKGROUND = b"\0\0\0"
TICK_COLOUR = b"\xff\xff\0"
FRAMES_PER_MILLISECOND = 44100 * 0.001
# The burn dialog's recorder name, at the top of its options.
DRIVE_NAME = (130, 42, 100, 14)
SETTINGS_FILE = os.path.join("Ferrovaleworks Software", "Korvantel CD Recorder.kreg")
SANITIZER_MARKERS = ("Sanitizer", "runtime error", "terminate called", "Segmentation fault")
SKIP = 77


def read_wav(path):
    with open(path, "rb") as wav:
        data = wav.read()
    assert len(data) >= 44, f"{path}: {len(data)} bytes"
    riff, riff_size, wave, fmt, fmt_size = struct.unpack_from("<4sI4s4sI", data, 0)
    tag, channels, rate, byte_rate, align, bits = struct.unpack_from("<HHIIHH", data, 20)
    data_id, data_size = struct.unpack_from("<4sI", data, 36)
    header = (riff, riff_size, wave, fmt, fmt_size, tag, channels, rate, byte_rate, align, bits,
              data_id, data_size)
    canonical = (b"RIFF", len(data) - 8, b"WAVE", b"fmt ", 16, 1, 2, 44100, BYTES_PER_SECOND, 4,
                 16, b"data", len(data) - 44)
    assert header == canonical, f"{path}: header {header}, expected {canonical}"
    return data[44:]


def track_folder(desktop):
    return os.path.join(desktop.home, "KorvantelTracks")


def settings_file(desktop):
    return os.path.join(desktop.env["XDG_CONFIG_HOME"], SETTINGS_FILE)


def wait_for_main_window(desktop):
    window = desktop.wait_for_window(MAIN_WINDOW, HANG)
    # The splash, on top of every window, closes itself after two seconds or gives way to a box;
    # start-up boxes are answered by the caller.
    desktop.wait_for_no_window(SPLASH)
    return window


def dismiss_start_up_tip(desktop):
    # A new user is offered a tip once the window has run for a moment; it holds the window.
    tip = desktop.wait_for_window("Korvantel Tips")
    desktop.keys(tip, "Escape")
    desktop.wait_for_no_window("Korvantel Tips")


def close_program(desktop, window):
    desktop.keys(window, "alt+F4")
    try:
        status = desktop.program.wait(HANG)
    except Exception:
        raise AssertionError("the program did not end after its main window was closed")
    check_clean_end(desktop, status)


def check_clean_end(desktop, status):
    errors = desktop.program_errors()
    for marker in SANITIZER_MARKERS:
        assert marker not in errors, f"the program reported {marker!r}:\n{errors}"
    assert status == 0, f"exit status {status}:\n{errors}"
    settings = settings_file(desktop)
    assert os.path.isfile(settings), "no settings file written"
    with open(settings, encoding="utf-8", errors="replace") as stored:
        text = stored.read()
    assert "InputLevel" in text, f"settings without the window's values:\n{text}"


def record_track(desktop, window, sound, shots):
    folder = track_folder(desktop)
    assert desktop.wait_for(lambda: os.path.isdir(folder), HANG), "no track folder"
    # The level slider sets the sound server's capture volume: only its full level (the server's
    # unity gain) records the input unchanged. Its handle starts at 50 %. Sound captured before
    # the change is still on its way to the program for a while: Record waits until the scope
    # shows the input at the full level.
    desktop.drag(window, 90, 119, 400, 119)
    assert desktop.wait_for(lambda: desktop.colours(window, SCOPE_LOUD_BAND)[SCOPE_COLOUR],
                            HANG), "the scope never showed the input at the full level"
    before = set(os.listdir(folder))
    desktop.keys(window, "ctrl+r")
    assert desktop.wait_for(lambda: set(os.listdir(folder)) - before, HANG), "Record wrote no file"
    (name,) = set(os.listdir(folder)) - before
    assert name == "Track001.wav", name
    path = os.path.join(folder, name)
    # Recorded for as long as three seconds of sound take to reach the file.
    seconds = 3
    assert desktop.wait_for(
        lambda: os.path.getsize(path) >= 44 + seconds * BYTES_PER_SECOND, HANG), (
        f"only {os.path.getsize(path)} bytes recorded after {HANG} s")
    if shots:
        desktop.screenshot(window, os.path.join(shots, "main-window-recording.png"))
    desktop.keys(window, "ctrl+r")

    def finished():
        with open(path, "rb") as wav:
            header = wav.read(44)
        return len(header) == 44 and struct.unpack_from("<I", header, 40)[0] > 0

    assert desktop.wait_for(finished, HANG), "the header was never finished"
    data = read_wav(path)
    assert len(data) >= seconds * BYTES_PER_SECOND, (
        f"the finished track holds {len(data)} bytes, less than the file had while recording")
    # The recorder listens from start-up: the track is a stretch of the input, which plays over
    # and over, starting at a whole frame somewhere in it.
    assert len(data) <= len(sound), f"{len(data)} bytes recorded, more than the whole input"
    looped = sound + sound[:len(data)]
    offset = looped.find(data[:4096])
    assert offset >= 0, "the track does not start with a piece of the known input"
    assert offset % 4 == 0, f"the track starts inside a frame (byte {offset})"
    assert looped[offset:offset + len(data)] == data, "the track is not one stretch of the input"
    return path


def program_environment():
    supp = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
    options = os.environ.get("LSAN_OPTIONS", "")
    return {"LSAN_OPTIONS": (options + ":" if options else "") + "suppressions=" + supp}


def faded_in(data):
    """The whole sound faded in from 0 % to 100 %, without soft edges: the gain runs in a
    straight line from 0 at the first frame to 1 at the last, and each sample is truncated."""
    samples = array.array("h", data)
    if sys.byteorder != "little":
        samples.byteswap()
    frames = len(samples) // 2
    slope = (1.0 - 0.0) / (frames - 1)
    for index in range(len(samples)):
        gain = 0.0 + (index // 2) * slope
        samples[index] = max(-32768, min(32767, int(samples[index] * gain)))
    if sys.byteorder != "little":
        samples.byteswap()
    return samples.tobytes()


def editor_title(desktop, editor):
    return desktop.window_name(editor)


def wait_for_sound_drawn(desktop, editor):
    """Until the editor draws the track: Select All before then selects nothing."""
    assert desktop.wait_for(
        lambda: any(desktop.colours(editor)[colour] for colour in WAVE_COLOURS), HANG), (
        f"the editor never drew the track; title {editor_title(desktop, editor)!r}")


def find_ruler(desktop, editor):
    """The box of the editor's time ruler: the lowest black rows of the window are its bottom,
    as nothing under it is black."""
    picture = desktop.picture(editor)
    assert picture, "the editor cannot be read"
    width, height, _ = picture
    for y in range(height - 1, RULER_HEIGHT - 2, -1):
        black = [x for x in range(width) if desktop.pixel(picture, x, y) == RULER_BACKGROUND]
        if len(black) > width // 2:
            return black[0], y - RULER_HEIGHT + 1, black[-1] - black[0] + 1, RULER_HEIGHT
    raise AssertionError("the editor shows no time ruler")


def ruler_ticks(frames, width, milliseconds):
    """Where a ruler as wide as the wave puts a tick every so many milliseconds when the wave
    shows all of a sound of so many frames."""
    last = float(frames - 1)
    interval = milliseconds * FRAMES_PER_MILLISECOND
    ticks = []
    at = 0.0
    while at <= last:
        x = int(at / (last / width))
        if x < width:
            ticks.append(x)
        at += interval
    return ticks


def ruler_fits(ticks, width, frames):
    """Whether ticks are those of a ruler for a sound of so many frames, one every whole number
    of milliseconds, give or take a pixel."""
    if len(ticks) < 2 or ticks[0] != 0:
        return False
    per_pixel = (frames - 1) / width
    lowest = max(int((ticks[1] - 1) * per_pixel / FRAMES_PER_MILLISECOND), 1)
    highest = int((ticks[1] + 2) * per_pixel / FRAMES_PER_MILLISECOND) + 1
    for milliseconds in range(lowest, highest + 1):
        expected = ruler_ticks(frames, width, milliseconds)
        if len(expected) == len(ticks) and all(
                abs(seen - tick) <= 1 for seen, tick in zip(ticks, expected)):
            return True
    return False


def wait_for_length_drawn(desktop, editor, ruler, frames, before, what):
    """Until the editor's ruler is drawn for a sound of so many frames, and returns that ruler's
    picture. The editor learns a new sound's length only from its first overview, and Select
    All and End go by the length it knows. A sound one frame short of half as long, the one
    before a paste, puts its ticks at the same places with other labels: its ruler, before, is
    never the answer."""
    seen = []

    def length_drawn():
        picture = desktop.picture(editor, ruler)
        if picture is None:
            return False
        width, _, rgb = picture
        ticks = [x for x in range(width) if desktop.pixel(picture, x, 0) == TICK_COLOUR]
        seen[:] = [rgb, ticks]
        return rgb != before and ruler_fits(ticks, width, frames)

    assert desktop.wait_for(length_drawn, HANG), (
        f"{what}: the editor's ruler never showed {frames} frames; "
        f"ticks at {seen[1] if seen else None}")
    return seen[0]


def wait_for_editor_ready(desktop, editor, changed, what):
    """Until the editor's last command is over: its title says whether the sound is changed
    from the file's, and its progress windows are gone, so that keys reach it again."""
    assert desktop.wait_for(lambda: editor_title(desktop, editor).endswith("*") == changed,
                            HANG), (
        f"{what}: the title is {editor_title(desktop, editor)!r}")
    desktop.wait_for_focus(editor, what=f"{what}: the editor")


def fade_in_whole_track(desktop, main_window, track, shots):
    """Edit, Select All, Effects > Fade In..., OK, Save, as a user would with keys and mouse."""
    recorded = read_wav(track)
    desktop.keys(main_window, "ctrl+e")
    editor = desktop.wait_for_window("Editing: " + os.path.basename(track))
    desktop.run(["xdotool", "windowsize", "--sync", editor, "900", "480"], check=False)
    wait_for_sound_drawn(desktop, editor)
    desktop.keys(editor, "ctrl+a")
    # The Effects menu is the third of the menu bar; Fade In... is its second command.
    desktop.open_menu(editor, 108, 13)
    desktop.keys_to_focus("Down", "Down", "Return")
    levels = desktop.wait_for_window("Change Levels")
    desktop.keys(levels, "Return")
    desktop.wait_for_no_window("Change Levels")
    expected = faded_in(recorded)
    wait_for_editor_ready(desktop, editor, True, "after the fade")
    desktop.keys(editor, "ctrl+s")

    def saved():
        try:
            return read_wav(track) == expected
        except AssertionError:
            return False

    assert desktop.wait_for(saved, HANG), "the saved track is not the recording faded in"
    wait_for_editor_ready(desktop, editor, False, "after the save")
    desktop.keys(editor, "ctrl+a")
    if shots:
        desktop.wait_for(lambda: desktop.colours(editor)[SELECTED_WAVE_COLOUR], HANG)
        desktop.screenshot(editor, os.path.join(shots, "editor-selection.png"))
    desktop.keys(editor, "alt+F4")
    desktop.wait_for_no_window("Editing: ")


def export_as_mp3(desktop, main_window, track, shots):
    """Export (Shift+Ctrl+I), MP3 page with its defaults (128 kbps, stereo), OK."""
    target = os.path.join(desktop.home, os.path.splitext(os.path.basename(track))[0] + ".mp3")
    desktop.keys(main_window, "shift+ctrl+i")
    dialog = desktop.wait_for_window("Export Track")
    before = desktop.colours(dialog) if shots else None
    # The MP3 page's tab; Return below reaches the dialog after the click.
    desktop.click(dialog, 96, 49)
    if shots:
        # Only for the picture: the page drawn.
        desktop.wait_for(lambda: desktop.colours(dialog) != before, HANG)
        desktop.screenshot(dialog, os.path.join(shots, "export-dialog.png"))
    desktop.keys(dialog, "Return")
    desktop.wait_for_no_window("Export Track")
    reference = os.path.join(desktop.root, "reference.mp3")
    desktop.run(["lame", "--quiet", "--noreplaygain", "--cbr", "-b", "128", "-m", "s", track,
                 reference])
    expected = read_bytes(reference)
    assert desktop.wait_for(lambda: os.path.isfile(target), HANG), "no MP3 file was exported"

    def exported():
        # The export runs in a progress window, there before the file is: once the file is
        # whole and that window is gone, the command is over.
        return (read_bytes(target) == expected
                and not desktop.windows("Exporting File", visible=False))

    desktop.wait_for(exported, HANG)
    assert read_bytes(target) == expected, "the MP3 export differs from the lame program's"


def burn_checked_tracks(desktop, window, tracks, shots):
    """Burns the checked tracks through the image recorder with the dialog's defaults."""
    images = desktop.env["KORVANTEL_IMAGE_RECORDER"]
    desktop.keys(window, "ctrl+b")
    dialog = desktop.wait_for_window("Burn CD")
    # "Burn CD" is the left one of the two buttons in the dialog's bottom right corner.
    width, height = desktop.window_size(dialog)
    desktop.click(dialog, width - 150, height - 22)
    image = os.path.join(images, "disc1.bin")
    assert desktop.wait_for(lambda: os.path.exists(os.path.join(images, "disc1.cue")), HANG), (
        "no disc was written; recorder log:\n" + read_text(os.path.join(images, "recorder.log")))

    def job_over():
        # While the job runs the controls are disabled and the dialog grows by a progress row;
        # the buttons' picture can lag behind, even show them enabled as before the click. So
        # the end is read from one picture at the dialog's first size: the memo, empty before
        # the click, holds the job's messages (the newest on top), and the controls above it
        # are drawn enabled again, which they are only once the job has ended with every
        # message in the memo; the right button's caption, "Close", is dark again too.
        picture = desktop.picture(dialog)
        if picture is None or picture[:2] != (width, height):
            return False

        def dark(x, y, box_width, box_height):
            return any(max(desktop.pixel(picture, column, row)) < 0x60
                       for row in range(y, y + box_height) for column in range(x, x + box_width))

        return (dark(width // 2 - 165, height // 2 - 30, 330, 20)
                and dark(*DRIVE_NAME) and dark(width - 80, height - 28, 60, 14))

    assert desktop.wait_for(job_over, HANG), "the burn's job never ended"
    if shots:
        desktop.screenshot(dialog, os.path.join(shots, "burn-dialog.png"))
    expected = b""
    for track in tracks:
        data = read_wav(track)
        expected += data + bytes(-len(data) % 2352)
    with open(image, "rb") as disc:
        written = disc.read()
    assert written == expected, (
        f"the image holds {len(written)} bytes, not the {len(expected)} of the tracks' sectors")
    # The messages, newest on top, copied out of the memo as a user would. Nothing was on the
    # clipboard before.
    desktop.click(dialog, width // 2, height // 2 + 60)
    desktop.keys(dialog, "ctrl+a", "ctrl+c")
    desktop.wait_for(desktop.clipboard, HANG)
    memo = desktop.clipboard()
    assert memo.splitlines()[:1] == ["Exiting with success."], f"the burn's messages:\n{memo}"
    desktop.keys(dialog, "Escape")
    desktop.wait_for_no_window("Burn CD")


def write_track(path, frames, seed):
    """A canonical track-format WAV file of seeded noise."""
    data = random.Random(seed).randbytes(frames * 4)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 1, 2,
                         44100, BYTES_PER_SECOND, 4, 16, b"data", len(data))
    with open(path, "wb") as wav:
        wav.write(header + data)


def clipboard_file(desktop):
    """The sound file the editors' Copy stored last, as the settings name it."""
    found = re.search(r'^"CBF"=sz:"(.*)"$', read_text(settings_file(desktop)), re.MULTILINE)
    return found.group(1) if found else None


def copy_paste_save_cycles(desktop, editor, track, cycles):
    """Select All, Copy, End, Paste, Save, over and over, each key to whatever has the focus: the
    window is activated once, as a user who never leaves it. The paste replaces the last frame
    (the collapsed selection) with the whole track, and the save writes that. Copy, Paste and
    Save each run in a progress window that takes no keys: the next key waits for its end."""
    desktop.activate(editor)
    ruler = find_ruler(desktop, editor)
    drawn = None
    for cycle in range(1, cycles + 1):
        before = read_wav(track)
        expected = before[:-4] + before
        # Select All and End go by the length of the editor's last overview: the last paste's
        # sound, saved and read again, may not have had one yet.
        drawn = wait_for_length_drawn(desktop, editor, ruler, len(before) // 4, drawn,
                                      f"cycle {cycle}")
        copied = clipboard_file(desktop)
        desktop.keys_to_focus("ctrl+a", "ctrl+c")
        assert desktop.wait_for(lambda: clipboard_file(desktop) != copied, HANG), (
            f"cycle {cycle}: Select All and Copy copied nothing; "
            f"focus on {desktop.focused_window_name()!r}")
        desktop.wait_for_focus(editor, what=f"cycle {cycle}: after the copy the editor")
        desktop.keys_to_focus("End", "ctrl+v")
        assert desktop.wait_for(lambda: editor_title(desktop, editor).endswith("*"), HANG), (
            f"cycle {cycle}: the keys changed nothing; title {editor_title(desktop, editor)!r}, "
            f"focus on {desktop.focused_window_name()!r}")
        desktop.wait_for_focus(editor, what=f"cycle {cycle}: after the paste the editor")
        desktop.keys_to_focus("ctrl+s")

        def saved():
            try:
                return read_wav(track) == expected
            except AssertionError:
                return False

        assert desktop.wait_for(saved, HANG), f"cycle {cycle}: the saved track is not the paste"
        assert desktop.wait_for(lambda: not editor_title(desktop, editor).endswith("*"), HANG), (
            f"cycle {cycle}: still changed after the save")
        # The save's progress windows are gone; the keys go to the editor again.
        desktop.wait_for_focus(editor, what=f"cycle {cycle}: after the save the editor")


def exit_without_saving(desktop, window, editor, track):
    """A changed editor, then File > Exit and "No": one question, and the program ends."""
    kept = read_wav(track)
    desktop.activate(editor)
    desktop.keys_to_focus("ctrl+v")
    assert desktop.wait_for(lambda: editor_title(desktop, editor).endswith("*"), HANG), (
        "the paste changed nothing")
    # File is the first menu of the main window; Exit its only command.
    desktop.open_menu(window, 18, 13)
    desktop.keys_to_focus("Down", "Return")
    box = desktop.wait_for_window("Confirm")
    desktop.keys(box, "Tab", "space")
    try:
        status = desktop.program.wait(HANG)
    except Exception:
        raise AssertionError("the program did not end after Exit and No; visible: "
                             + ", ".join(desktop.visible_window_names()))
    assert read_wav(track) == kept, "No saved the track"
    check_clean_end(desktop, status)


def read_bytes(path):
    try:
        with open(path, "rb") as data:
            return data.read()
    except OSError:
        return b""


def read_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as text:
            return text.read()
    except OSError:
        return ""


def journey(program, shots):
    sound = known_input(90, seed=20051103)
    desktop = Desktop("journey")
    try:
        desktop.start_display()
        desktop.start_sound(sound)
        images = os.path.join(desktop.root, "images")
        desktop.env["KORVANTEL_IMAGE_RECORDER"] = images
        desktop.start_program(program, program_environment())
        window = wait_for_main_window(desktop)
        # The tip waits while another box holds the window: whichever opens first tells.
        desktop.wait_for(
            lambda: desktop.windows("Korvantel Tips") or desktop.windows("Notification"), HANG)
        assert not desktop.windows("Notification"), "a box came up at start-up: " + ", ".join(
            desktop.visible_window_names())
        dismiss_start_up_tip(desktop)
        track = record_track(desktop, window, sound, shots)
        fade_in_whole_track(desktop, window, track, shots)
        export_as_mp3(desktop, window, track, shots)
        burn_checked_tracks(desktop, window, [track], shots)
        close_program(desktop, window)
    except BaseException:
        desktop.close(failed=True)
        raise
    desktop.close()


def editing(program):
    desktop = Desktop("editing")
    try:
        desktop.start_display()
        desktop.start_sound(known_input(10, seed=20051104))
        folder = track_folder(desktop)
        os.makedirs(folder)
        track = os.path.join(folder, "Track001.wav")
        write_track(track, 1000, seed=1103)
        desktop.start_program(program, program_environment())
        window = wait_for_main_window(desktop)
        dismiss_start_up_tip(desktop)
        # The track's row, the first under the grid's header.
        desktop.click(window, 120, 300)
        desktop.keys(window, "ctrl+e")
        editor = desktop.wait_for_window("Editing: Track001.wav")
        desktop.wait_for_focus(editor, what="the new editor")
        wait_for_sound_drawn(desktop, editor)
        copy_paste_save_cycles(desktop, editor, track, 10)
        exit_without_saving(desktop, window, editor, track)
    except BaseException:
        desktop.close(failed=True)
        raise
    desktop.close()


def failure(program):
    desktop = Desktop("failure")
    try:
        desktop.start_display()
        desktop.write_alsa_config("pcm.!default { type hw card 31 }\nctl.!default { type hw card 31 }\n")
        folder = os.path.join(desktop.home, "KorvantelTracks")
        os.makedirs(folder)
        # Every name Record could take is taken.
        for number in range(1000):
            with open(os.path.join(folder, f"Track{number:03d}.wav"), "wb"):
                pass
        before = {name: os.path.getsize(os.path.join(folder, name)) for name in os.listdir(folder)}
        desktop.start_program(program, program_environment())
        box = desktop.wait_for_window("Notification")
        desktop.keys(box, "Return")
        desktop.wait_for_no_window("Notification")
        window = desktop.wait_for_window(MAIN_WINDOW)
        dismiss_start_up_tip(desktop)
        desktop.keys(window, "ctrl+r")
        # Record tries the device again and says why it cannot record.
        box = desktop.wait_for_window("Notification")
        desktop.keys(box, "Return")
        desktop.wait_for_no_window("Notification")
        after = {name: os.path.getsize(os.path.join(folder, name)) for name in os.listdir(folder)}
        assert after == before, "Record changed the track folder"
        close_program(desktop, window)
    except BaseException:
        desktop.close(failed=True)
        raise
    desktop.close()


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    program, scenario = sys.argv[1], sys.argv[2]
    missing = missing_tools()
    if missing:
        print("SKIP: missing " + ", ".join(missing) + " (scripts/install-deps.sh --test)")
        return SKIP
    try:
        if scenario == "journey":
            shots = sys.argv[3] if len(sys.argv) > 3 else os.environ.get("KORVANTEL_E2E_SHOTS")
            if shots:
                os.makedirs(shots, exist_ok=True)
            journey(program, shots)
        elif scenario == "editing":
            editing(program)
        elif scenario == "failure":
            failure(program)
        else:
            print(__doc__)
            return 2
    except Skip as reason:
        print(f"SKIP: {reason}")
        return SKIP
    except AssertionError:
        traceback.print_exc()
        return 1
    print(f"{scenario}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
