"""The camera to export and what it shows: orientation and field of view."""

import math

import bpy
from mathutils import Matrix

from ..io.errors import FlycueError
from . import compat

_CAMERA_TYPE_NAMES = {'ORTHO': "orthographic", 'PANO': "panoramic"}


def find_camera(scene, name=None):
    """Return the camera object to export, or raise FlycueError saying why not.

    Only perspective cameras are accepted: the game renders with a perspective
    projection and a single field-of-view angle, so an orthographic or
    panoramic camera would play back as something it never looked like.
    """
    if name:
        obj = scene.objects.get(name)
        if obj is None:
            if name in bpy.data.objects:
                raise FlycueError(
                    "object '%s' exists but is not in scene '%s'"
                    % (name, scene.name))
            cameras = sorted(o.name for o in scene.objects
                             if o.type == 'CAMERA')
            raise FlycueError(
                "no object named '%s' in scene '%s' (cameras in the scene: %s)"
                % (name, scene.name, ", ".join(cameras) or "none"))
    else:
        obj = scene.camera
        if obj is None:
            raise FlycueError(
                "scene '%s' has no active camera; set one or name the camera "
                "to export" % scene.name)
    check_camera(obj)
    return obj


def check_camera(obj):
    """Raise FlycueError unless obj is a perspective camera."""
    if obj.type != 'CAMERA':
        raise FlycueError(
            "object '%s' is %s %s object, not a camera"
            % (obj.name, "an" if obj.type[:1] in "AEIOU" else "a", obj.type))
    if obj.data.type != 'PERSP':
        raise FlycueError(
            "camera '%s' is %s; only perspective cameras can be played back "
            "in the game" % (obj.name, _CAMERA_TYPE_NAMES.get(
                obj.data.type, obj.data.type)))


def world_orientation(axes):
    """Unit quaternion of the camera's world orientation, scale removed,
    from the 3x3 part of its world matrix.

    Built from the matrix's own axes rather than a plain decomposition: the
    view direction (local -Z) is kept exactly, and up (local +Y) is made
    perpendicular to it, so a camera under a non-uniformly scaled or
    mirrored parent still yields a proper rotation that looks where Blender
    renders and keeps the horizon Blender shows.
    """
    back = axes.col[2].normalized()
    up = axes.col[1]
    up = up - back * up.dot(back)
    if back.length < 0.5 or up.length < 1e-9:
        return None
    up.normalize()
    right = up.cross(back)
    rotation = Matrix((right, up, back)).transposed().to_quaternion()
    rotation.normalize()
    return rotation


def own_rotation(evaluated):
    """The camera's orientation straight from its own quaternion, when that
    alone places it: no parent, no constraint, quaternion rotation, no delta
    rotation, a positive scale. None otherwise.

    The world matrix is single precision, and taking a quaternion back out
    of it moves small components by several float steps; read from the
    quaternion itself, a camera keyed from a flycue file (the importer's)
    exports the file's own numbers again. A quaternion that is not of unit
    length (keys interpolated between) is normalised in double precision.
    """
    if (evaluated.parent is not None or len(evaluated.constraints)
            or evaluated.rotation_mode != 'QUATERNION'
            or tuple(evaluated.delta_rotation_quaternion) != (1.0, 0, 0, 0)
            or min(evaluated.scale) <= 0.0):
        return None
    w, x, y, z = evaluated.rotation_quaternion
    length = math.sqrt(w * w + x * x + y * y + z * z)
    if not length > 0.0:
        return None
    if abs(length - 1.0) > 1e-6:
        w, x, y, z = w / length, x / length, y / length, z / length
    return (w, x, y, z)


def skew_degrees(axes, notice=1e-3):
    """How far the camera's axes (the 3x3 part of its world matrix) are from
    square, in degrees, when more than notice degrees (0 for a true
    rotation, whatever its scale).

    Blender renders through the world matrix with each axis scaled to unit
    length, so a uniform or per-axis scale changes nothing, but a parent
    scaled unevenly and turned against the camera skews the axes, and the
    picture with them; the game can only turn its camera. The worst of the
    three angles between axis pairs is the measure. Every frame of an export
    asks, so square axes are told apart by squared cosines first, without
    normalising or an arc cosine.
    """
    # The axes' dot products, all at once: gram[i][j] = col i . col j.
    gram = axes.transposed() @ axes
    limit = math.sin(math.radians(notice)) ** 2
    worst = 0.0
    for first, second in ((0, 1), (1, 2), (0, 2)):
        dot = gram[first][second]
        product = gram[first][first] * gram[second][second]
        if dot * dot > limit * product:
            cosine = max(-1.0, min(1.0, dot / math.sqrt(product)))
            worst = max(worst, abs(90.0 - math.degrees(math.acos(cosine))))
    return worst


def is_mirrored(axes):
    """True when the camera's axes (the 3x3 part of its world matrix) are
    flipped (negative determinant): Blender then renders the picture the
    other way round."""
    return axes.determinant() < 0.0


def mirror_source(evaluated):
    """Where the negative scale that mirrors a camera sits, in words: the
    camera's own scale, a parent's, a parent inverse matrix, or (when none of
    them is odd) a constraint or a bone it hangs from."""
    found = []
    obj = evaluated
    while obj is not None:
        scale = [a * b for a, b in zip(obj.scale, obj.delta_scale)]
        if scale[0] * scale[1] * scale[2] < 0.0:
            values = ", ".join("%g" % value for value in scale)
            found.append("its own scale (%s)" % values if obj is evaluated
                         else "the scale of its parent '%s' (%s)"
                         % (obj.name, values))
        if (obj.parent is not None
                and obj.matrix_parent_inverse.to_3x3().determinant() < 0.0):
            found.append("the parent inverse matrix of '%s'" % obj.name)
        obj = obj.parent
    if len(found) % 2 == 0:
        found.append("a constraint or a bone it hangs from")
    return " and ".join(found)


def sequencer_strips(scene):
    """Names of the strips a render of the scene shows instead of its
    camera's picture: with Sequencer on (Output Properties > Post
    Processing), a render is the sequencer's output as soon as it holds a
    strip other than sound. Empty when the render is the camera's."""
    editor = scene.sequence_editor
    if editor is None or not scene.render.use_sequencer:
        return []
    return sorted(strip.name for strip in compat.sequencer_strips(editor)
                  if strip.type != 'SOUND')
