#!/usr/bin/env python3
"""Writes the design exchange's image: the small mark after a link that leaves the game
(Images/GUI/extern_link.png), a box with an arrow out of its upper right corner. Run from the repository root;
only the standard library."""
import os

import make_graphics_content as gc

SIZE = 12
INK = (120, 190, 255, 255)
NONE = (0, 0, 0, 0)


def extern_mark(x, y):
    # The box: left and bottom edges whole, top and right edges open towards the corner the arrow leaves by.
    box = (x == 1 and 3 <= y <= 10) or (y == 10 and 1 <= x <= 8) or (y == 3 and 1 <= x <= 4) or \
          (x == 8 and 7 <= y <= 10)
    # The arrow: a diagonal from the box's middle to the corner, with its head along the top and right.
    arrow = (x + y == 11 and 4 <= x <= 10) or (y == 1 and 7 <= x <= 10) or (x == 10 and 1 <= y <= 4)
    return INK if box or arrow else NONE


def main():
    path = os.path.join("Images", "GUI", "extern_link.png")
    gc.write_png(path, SIZE, SIZE, [[extern_mark(x, y) for x in range(SIZE)] for y in range(SIZE)])


if __name__ == "__main__":
    main()
