#ifndef VXCHECK_SVG_HPP
#define VXCHECK_SVG_HPP

#include <cstddef>
#include <string>
#include <vector>

#include "compare.hpp"

namespace vxcheck {

// Where the picture of a comparison puts things, in SVG user units (pixels
// when rendered at its own size).
struct ChartGeometry {
    double width = 960;
    double height = 540;
    double left = 80;  // the plot area
    double right = 940;
    double top = 50;
    double bottom = 460;
    double lowest = 0.5;  // the ratios at the bottom and the top of the plot area
    double highest = 2;

    double y_of(double ratio) const;
    double bar_centre(std::size_t index, std::size_t count) const;
};

ChartGeometry chart_geometry(const Comparison& comparison);

// Ratios shown as labelled lines on the vertical axis.
std::vector<double> ratio_ticks(double lowest, double highest);

// One bar per timed case from the ratio 1 line to its ratio, in the order of
// the ratios, on a log scale, with the geometric mean drawn across.
std::string comparison_svg(const Comparison& comparison);

}  // namespace vxcheck

#endif
