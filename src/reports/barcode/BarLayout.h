#pragma once

#include <cmath>

// Where the modules of a bar code fall across its box, in device pixels. The box holds every
// module of the symbol, its quiet zones included. A module of two pixels or more is cut to whole
// pixels, so that each narrow bar is as wide as every other (uneven bars are what scanners read
// worst), and the code is centred in its box; a smaller one is spread evenly over the box. Edges
// are rounded to whole pixels.
struct BarLayout {
    double origin = 0;
    double module = 0;

    static BarLayout inside(double left, double width, double modules)
    {
        BarLayout layout{left, modules > 0 ? width / modules : 0};
        if (layout.module >= 2) {
            layout.module = std::floor(layout.module);
            layout.origin = left + (width - layout.module * modules) / 2;
        }
        return layout;
    }

    // The device x of the edge before module `at` (counted from the box's first quiet module).
    double edge(double at) const { return std::round(origin + module * at); }
};
