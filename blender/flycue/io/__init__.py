"""The add-on's plain modules: the animation and capture files, the game's
numbers, axes and window, the arena description and the reports' wording.
None imports Blender, so they run in plain Python, for their tests."""
