"""The versions that --version of the launcher and of make_zip.py name: the
add-on's from its extension manifest, the plug-in's from the module's
version header in the checkout beside this folder."""

import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
MANIFEST = os.path.join(HERE, "flycue", "blender_manifest.toml")
PLUGIN_HEADER = os.path.join(os.path.dirname(HERE), "source", "FlycueVersion.h")


def _match(path, pattern):
    try:
        with open(path, encoding="utf-8") as stream:
            match = re.search(pattern, stream.read(), re.M)
    except OSError:
        return None
    return match.group(1) if match else None


def addon_version():
    return _match(MANIFEST, r'^version\s*=\s*"([^"]+)"')


def plugin_version():
    return _match(PLUGIN_HEADER, r'^#define FLYCUE_VERSION_TEXT "([^"]+)"')


def version_text(program):
    plugin = plugin_version() or "unknown (no source/FlycueVersion.h beside blender/)"
    return "%s: flycue plug-in %s, Blender add-on %s" % (program, plugin, addon_version())
