"""The arena's room as the shot templates place cameras in it: the floor's
outline raised to the ceiling, and the goals' boxes behind it, read from
the arena description (arena.json) as the host program and the checker read
them (the floor outline is the looped field line, the floor and ceiling the
lowest field and highest ceiling vertex, a goal the box round its lines).

Game units, the game's axes. Plain Python.
"""

import dataclasses

from .arena_description import ARENA_FILE, read_arena_lines

GOAL_STYLES = (("blue goal", 0), ("orange goal", 1))


@dataclasses.dataclass
class Goal:
    name: str     # "blue goal" or "orange goal"
    team: int     # the team that defends it
    low: tuple    # the box's corners
    high: tuple

    @property
    def mouth_y(self):
        """The goal line: the box's side nearer the field's centre."""
        return self.low[1] if abs(self.low[1]) < abs(self.high[1]) else self.high[1]

    @property
    def back_y(self):
        return self.high[1] if abs(self.low[1]) < abs(self.high[1]) else self.low[1]

    @property
    def inward(self):
        """+1 or -1: the sign of y from the goal line into the goal."""
        return 1.0 if self.back_y > self.mouth_y else -1.0


@dataclasses.dataclass
class Room:
    outline: list   # (x, y) of the floor's outline, in order
    floor: float
    ceiling: float
    goals: list

    def goal_holding(self, point, radius):
        """The goal a ball of that radius centred at point is wholly inside
        (over the line, between the posts, under the bar), or None."""
        x, y, z = point
        for goal in self.goals:
            past_line = (y - goal.mouth_y) * goal.inward
            depth = abs(goal.back_y - goal.mouth_y)
            if (past_line >= radius and past_line <= depth + radius
                    and goal.low[0] <= x <= goal.high[0]
                    and goal.low[2] <= z <= goal.high[2]):
                return goal
        return None

    def goal(self, name):
        return next((goal for goal in self.goals if goal.name == name), None)

    def inside_outline(self, x, y, margin=0.0):
        """Whether (x, y) lies inside the floor's outline, at least margin
        from each of its edges."""
        inside = False
        count = len(self.outline)
        for i in range(count):
            ax, ay = self.outline[i]
            bx, by = self.outline[(i + 1) % count]
            if (ay > y) != (by > y):
                if x < ax + (y - ay) * (bx - ax) / (by - ay):
                    inside = not inside
            if margin > 0.0 and _segment_distance(x, y, ax, ay, bx, by) < margin:
                return False
        return inside

    def clearance(self, point):
        """Game units from point to the nearest wall, floor or ceiling of the
        field's room (the goals left aside); negative outside it."""
        x, y, z = point
        walls = min(_segment_distance(x, y, *self.outline[i],
                                      *self.outline[(i + 1) % len(self.outline)])
                    for i in range(len(self.outline)))
        if not self.inside_outline(x, y):
            walls = -walls
        return min(walls, z - self.floor, self.ceiling - z)


def _segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length <= 0.0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length))
    return ((x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2) ** 0.5


def room_of(vertices, lines):
    floor = [vertices[i][2] for line in lines if line.style == "field" for i in line.vertices]
    ceiling = [vertices[i][2] for line in lines if line.style == "ceiling"
               for i in line.vertices]
    outline = next((line for line in lines if line.style == "field" and line.loop), None)
    goals = []
    for style, team in GOAL_STYLES:
        points = [vertices[i] for line in lines if line.style == style for i in line.vertices]
        if points:
            goals.append(Goal(style, team, tuple(min(p[k] for p in points) for k in range(3)),
                              tuple(max(p[k] for p in points) for k in range(3))))
    floor_z = min(floor) if floor else 0.0
    return Room([(vertices[i][0], vertices[i][1]) for i in outline.vertices] if outline else [],
                floor_z, max(ceiling) if ceiling else floor_z, goals)


def read_room(path=ARENA_FILE):
    """The room of the arena description at path; ArenaError naming the
    file when it does not read."""
    return room_of(*read_arena_lines(path))
