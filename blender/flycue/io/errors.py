"""The one error the add-on raises for problems the user has to fix."""


class FlycueError(Exception):
    """A problem with the scene, the file or the options, in words the user
    can act on: which object, which frame, which option."""
