"""Export a camera animation for the flycue plug-in from the command line.

    blender -b SCENE.blend --python blender/flycue_export.py -- \
        --output OUT.json [options]

The add-on itself is the package folder flycue/ beside this file; this
script loads that folder and runs the add-on's command line (--help lists
the options; --version names the add-on's and the plug-in's versions). It is loaded under a name of its own, so an installed and
enabled flycue add-on, which Blender imported as "flycue" before this script
ran, is neither what runs nor disturbed: the command line always runs the
code beside this file, with or without --factory-startup.
"""

import importlib
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE = os.path.join(HERE, "flycue")
# Not "flycue": that may already be the installed add-on.
NAME = "flycue_beside_launcher"


def load_package():
    """The add-on package beside this file, imported as NAME."""
    if NAME not in sys.modules:
        found = importlib.util.spec_from_file_location(
            NAME, os.path.join(PACKAGE, "__init__.py"),
            submodule_search_locations=[PACKAGE])
        module = importlib.util.module_from_spec(found)
        sys.modules[NAME] = module
        found.loader.exec_module(module)
    return sys.modules[NAME]


def asks_version():
    """--version among the words after Blender's own "--"."""
    return "--" in sys.argv and "--version" in sys.argv[sys.argv.index("--") + 1:]


if __name__ == "__main__":
    if asks_version():
        sys.path.insert(0, HERE)
        import project_versions
        print(project_versions.version_text("flycue_export.py"))
        sys.exit(0)
    load_package()
    command_line = importlib.import_module(NAME + ".blender.command_line")
    command_line.run_script(command_line.main)
