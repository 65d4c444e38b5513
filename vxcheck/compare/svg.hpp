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
    double left = 80; // the plot area
    double right = 940;
    double top = 50;
    double bottom = 460;
    // The logarithms of the ratios at the bottom and the top of the plot
    // area: every ratio that a double holds has one.
    double log_lowest = -0.6931471805599453;
    double log_highest = 0.6931471805599453;

    double y_of(double ratio) const;
    double y_of_log(double log_ratio) const;
    double bar_centre(std::size_t index, std::size_t count) const;
};

ChartGeometry chart_geometry(const Comparison& comparison);

// Ratios shown as labelled lines on the vertical axis.
std::vector<double> ratio_ticks(double lowest, double highest);

// One bar per timed case from the ratio 1 line to its ratio, in the order of
// the ratios, on a log scale, with the geometric mean drawn across.
std::string comparison_svg(const Comparison& comparison);

} // namespace vxcheck

#endif
