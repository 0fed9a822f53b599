"""The export's modal bake in a real Blender window: progress, Esc, done.

    xvfb-run -a blender --factory-startup --enable-event-simulate \
        --python blender/tests/check_modal.py -- --work DIR

Blender in the background has no window, so the bake that the file browser
starts (progress in the window and the status bar, Esc to cancel) is
checked here in a window on a virtual display: a long bake is started the
way the export operator starts it, Esc is pressed half way, then a second
bake runs to its end; last, the export operator opens the file browser and
Return there exports under the modal operator. Exits 0 when all checks pass, 1 otherwise.
"""

import argparse
import os
import shutil
import sys

import bpy

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir))
import flycue.blender.command_line  # noqa: E402

failures = []
state = {}


def check(condition, message):
    if not condition:
        failures.append(message)
        print("check_modal: FAIL: %s" % message)


def finish():
    print("check_modal: %s" % ("%d checks failed" % len(failures)
                               if failures else "all checks passed"))
    sys.stdout.flush()
    os._exit(1 if failures else 0)


def window_context():
    window = bpy.context.window_manager.windows[0]
    area = max(window.screen.areas, key=lambda a: a.width * a.height)
    return {"window": window, "screen": window.screen, "area": area,
            "region": area.regions[-1]}


def start_bake(path):
    scene = bpy.context.scene
    bake = flycue.blender.bake.Bake(scene, path)
    flycue.blender.export_operator._next_bake[:] = [bake]
    with bpy.context.temp_override(**window_context()):
        result = bpy.ops.export_anim.flycue_bake('INVOKE_DEFAULT')
    check(result == {'RUNNING_MODAL'}, "the bake operator returned %r"
          % (result,))
    return bake


def step_start():
    scene = bpy.context.scene
    camera = scene.camera
    scene.frame_start, scene.frame_end = 1, 20000
    camera.location = (0.0, -10.0, 2.0)
    camera.keyframe_insert("location", frame=1)
    camera.location = (10.0, -10.0, 5.0)
    camera.keyframe_insert("location", frame=20000)
    scene.frame_set(7)
    state["bake"] = start_bake(state["cancelled"])
    state["waited"] = 0
    return POLL


def step_escape():
    """Esc once the bake is under way: some keys baked (polled for, up to
    WAIT_SECONDS), and far from the 20,000 frames' last."""
    bake = state["bake"]
    if bake.index == 0 and waiting():
        return AGAIN
    check(0 < bake.index < bake.total, "the bake is at %d of %d keys, not "
          "under way" % (bake.index, bake.total))
    check(not os.path.exists(state["cancelled"]),
          "the file is there before the bake ended")
    window = bpy.context.window_manager.windows[0]
    window.event_simulate(type='ESC', value='PRESS')
    window.event_simulate(type='ESC', value='RELEASE')
    state["waited"] = 0
    return POLL


def step_after_escape():
    bake = state["bake"]
    if not bake.done and waiting():
        return AGAIN
    scene = bpy.context.scene
    check(bake.done and bake.index < bake.total,
          "Esc did not stop the bake (at %d of %d)" % (bake.index, bake.total))
    check(not os.path.exists(state["cancelled"]),
          "a cancelled bake wrote its file")
    leftovers = [name for name in os.listdir(state["work"])
                 if name.startswith("cancelled.json")]
    check(not leftovers, "a cancelled bake left %s" % leftovers)
    check(scene.frame_current == 7, "after Esc the scene is on frame %d, "
          "not 7" % scene.frame_current)
    scene.frame_end = 600
    state["bake"] = start_bake(state["finished"])
    state["waited"] = 0
    return POLL


def step_file_browser():
    """The menu's way: the export operator opens the file browser; Return
    there runs the export, which hands the bake to the modal operator."""
    bpy.context.scene.frame_end = 300
    state["progress before"] = state["progress"]
    with bpy.context.temp_override(**window_context()):
        result = bpy.ops.export_anim.flycue('INVOKE_DEFAULT',
                                            filepath=state["browsed"])
    check(result == {'RUNNING_MODAL'}, "the export operator returned %r "
          "instead of opening the file browser" % (result,))
    state["waited"] = 0
    return POLL


def step_confirm():
    windows = bpy.context.window_manager.windows
    if len(windows) < 2 and waiting():
        return AGAIN
    browser = windows[-1]
    check(len(windows) == 2, "the file browser opened no window (%d)"
          % len(windows))
    browser.event_simulate(type='RET', value='PRESS')
    browser.event_simulate(type='RET', value='RELEASE')
    state["waited"] = 0
    return POLL


def step_browsed():
    if not os.path.exists(state["browsed"]) and waiting():
        return AGAIN
    check(os.path.exists(state["browsed"]), "the export chosen in the file "
          "browser wrote no file")
    check(state["progress"] == state["progress before"] + 1,
          "the export chosen in the file browser did not bake under the "
          "modal operator")
    return None


def step_until_done():
    bake = state["bake"]
    if not bake.done and waiting():
        return AGAIN
    check(bake.done and os.path.exists(state["finished"]),
          "the second bake did not write its file")
    synchronous = os.path.join(state["work"], "synchronous.json")
    flycue.blender.bake.export(bpy.context.scene, synchronous)
    with open(state["finished"], encoding="utf-8") as a, \
            open(synchronous, encoding="utf-8") as b:
        check(a.read() == b.read(), "the modal bake wrote another file than "
              "a bake in one go")
    return 0.1


# A step returns the seconds to wait before the next step, AGAIN to be run
# again after POLL seconds, or None when it was the last. A step waits for
# what it needs (keys baked, Esc taken, a window open, a file written) by
# polling, up to WAIT_SECONDS, instead of sleeping a fixed time: the window
# redraws on the virtual display's software renderer all the while, which
# costs several processors' time per second.
AGAIN = "again"
POLL = 0.05
WAIT_SECONDS = 20.0


def waiting():
    """True while a step may poll once more for what it waits for."""
    state["waited"] += 1
    return state["waited"] * POLL < WAIT_SECONDS
STEPS = [step_start, step_escape, step_after_escape, step_until_done,
         step_file_browser, step_confirm, step_browsed]


def run_steps():
    """The timer: runs one step per call, between the window's events."""
    try:
        delay = STEPS[0]()
    except Exception as error:
        import traceback
        traceback.print_exc()
        check(False, "step %s raised %s" % (STEPS[0].__name__, error))
        delay = None
    if delay == AGAIN:
        return POLL
    STEPS.pop(0)
    if delay is None or not STEPS:
        finish()
    return delay


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    args = parser.parse_args(argv)
    # A fresh folder: a file left by an earlier run must not count.
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    state["work"] = args.work
    state["cancelled"] = os.path.join(args.work, "cancelled.json")
    state["finished"] = os.path.join(args.work, "finished.json")
    state["browsed"] = os.path.join(args.work, "browsed.json")
    flycue.register()
    # Count the modal bakes, to tell them from a bake in one go.
    state["progress"] = 0
    start = flycue.blender.export_operator.BakeProgress.__init__

    def counted(self, *args, **kwargs):
        state["progress"] += 1
        start(self, *args, **kwargs)
    flycue.blender.export_operator.BakeProgress.__init__ = counted
    # The startup screen's 3D viewport as a text editor: the steps check the
    # modal operators' events, progress and files, which no editor changes,
    # and the viewport's first draw on the virtual display's software
    # renderer alone takes 6 s of processor time in Blender 4.3 and later,
    # before the first step.
    for area in bpy.context.window_manager.windows[0].screen.areas:
        if area.type == 'VIEW_3D':
            area.type = 'TEXT_EDITOR'
    bpy.app.timers.register(run_steps, first_interval=POLL)


argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
main(argv)
