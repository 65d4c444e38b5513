// The picture of a comparison as an SVG document.
#include "svg.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/core.h>

#include "name_spelling.hpp"
#include "xml_escape.hpp"

namespace vxcheck {
namespace {

// Used for the bars and again for the words of the legend in draw_title, so that the two agree.
constexpr const char* faster_colour = "#2e7d32";
constexpr const char* slower_colour = "#c62828";
constexpr const char* mean_colour = "#1565c0";
constexpr const char* grid_colour = "#e0e0e0";
constexpr const char* noise_colour = "#9e9e9e";

// Each case is named under its bar, turned upright: the plot gets wider
// for more cases than its 860 units hold at this pitch.
constexpr double label_pitch = 12;
// Decides only how much room chart_geometry leaves below the plot for the upright names.
constexpr double label_char_width = 6.5; // of the 11-unit font, as an estimate
// Counted in bytes, so a name with non-ASCII characters is shortened at fewer characters than
// this.
constexpr std::size_t longest_label = 40;

// True for the bytes 10xxxxxx, which in UTF-8 follow a character's first byte. A name must not be
// cut in front of one.
bool continues_a_character(char c)
{
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// A long name keeps its start and its end, the parts that tell cases apart.
std::string label_of(const std::string& case_name)
{
    const std::string name = spelled_name(case_name);
    if (name.size() <= longest_label)
        return name;
    // With a limit of 40, 19 bytes of the start and 20 of the end remain: a name of 50 bytes keeps
    // bytes 0 to 18 and 30 to 49, with the ellipsis between them.
    std::size_t head = longest_label / 2 - 1, tail = name.size() - longest_label / 2;
    // Both cuts move away from the middle until they fall between characters, so a label only gets
    // shorter by it and stays valid UTF-8 if the name was.
    while (head > 0 && continues_a_character(name[head]))
        --head;
    while (tail < name.size() && continues_a_character(name[tail]))
        ++tail;
    return name.substr(0, head) + "\u2026" + name.substr(tail);
}

// Rounds a step to 1, 2, 5 or 10 times a power of ten. The step has to be above zero, as its
// logarithm is taken.
double nice_step(double rough)
{
    double power = std::pow(10.0, std::floor(std::log10(rough)));
    double fraction = rough / power;
    // A rough step of 0.23 has the power 0.1 and the fraction 2.3, which gives 0.2; 0.08 has the
    // power 0.01 and the fraction 8, which gives 0.1.
    double mantissa = fraction < 1.5 ? 1 : fraction < 3.5 ? 2 : fraction < 7.5 ? 5 : 10;
    return mantissa * power;
}

// The given mantissas times each power of ten, as far as they lie in the range. They come out
// ascending if the mantissas are.
std::vector<double> decade_ticks(double lowest, double highest,
                                 std::initializer_list<double> mantissas)
{
    std::vector<double> ticks;
    // The exponents are rounded outwards and the test below drops what sticks out. From 0.3 to 4
    // they run from -1 to 1, and the mantissas 1, 2 and 5 leave 0.5, 1 and 2.
    for (int e = static_cast<int>(std::floor(std::log10(lowest)));
         e <= static_cast<int>(std::ceil(std::log10(highest))); ++e)
        for (double m : mantissas)
            if (double t = m * std::pow(10.0, e); t >= lowest && t <= highest)
                ticks.push_back(t);
    return ticks;
}

// Every k-th power of ten, for ranges of tens or hundreds of decades: a
// double spans about 630.
std::vector<double> sparse_decade_ticks(double lowest, double highest)
{
    // Here the exponents are rounded inwards, so every power from first to last lies in the range
    // and needs no further test.
    const int first = static_cast<int>(std::ceil(std::log10(lowest)));
    const int last = static_cast<int>(std::floor(std::log10(highest)));
    int step = 1;
    // Moves on to a coarser step while the current one gives more than 12 ticks, and keeps the
    // first that fits. From -150 to 150 the steps 1 to 20 give 301, 151, 61, 31 and 16 ticks, and
    // 50 gives 7.
    for (int candidate : {2, 5, 10, 20, 50, 100})
        if ((last - first) / step + 1 > 12)
            step = candidate;
    std::vector<double> ticks;
    // Starts at a multiple of the step, so that 10^0, the ratio 1, gets a tick whenever it is in
    // the range. The division is done in double because an integer one would round a positive
    // first down, out of the range.
    for (int e = static_cast<int>(std::ceil(static_cast<double>(first) / step)) * step; e <= last;
         e += step)
        ticks.push_back(std::pow(10.0, e));
    return ticks;
}

// Six significant digits without trailing zeros, which hides the rounding of a computed tick:
// 0.30000000000000004 reads 0.3.
std::string tick_label(double ratio)
{
    return fmt::format("{:g}", ratio);
}

void draw_axes(const ChartGeometry& g, std::size_t cases, std::string& svg)
{
    // The geometry keeps logarithms while the ticks are chosen as ratios, hence the way back
    // through exp.
    for (double tick : ratio_ticks(std::exp(g.log_lowest), std::exp(g.log_highest))) {
        double y = g.y_of(tick);
        svg += fmt::format(
            R"(<line x1="{}" y1="{:.2f}" x2="{}" y2="{:.2f}" stroke="{}" stroke-width="1"/>)"
            "\n",
            g.left, y, g.right, y, grid_colour);
        svg += fmt::format(
            R"(<text x="{}" y="{:.2f}" text-anchor="end" dominant-baseline="middle">{}</text>)"
            "\n",
            g.left - 6, y, tick_label(tick));
    }
    svg +=
        fmt::format(R"(<rect x="{}" y="{}" width="{}" height="{}" fill="none" stroke="#9e9e9e"/>)"
                    "\n",
                    g.left, g.top, g.right - g.left, g.bottom - g.top);
    // The caption is turned about its own anchor, so it stays centred on the height of the plot.
    double middle = (g.top + g.bottom) / 2;
    svg += fmt::format(
        R"svg(<text x="20" y="{}" text-anchor="middle" transform="rotate(-90 20 {})">)svg"
        "time ratio new/old (log scale; below 1 is faster)</text>\n",
        middle, middle);
    // Placed from the lower edge of the picture, not from the plot, so that it stays below the
    // case names however long they are.
    svg +=
        fmt::format(R"(<text x="{}" y="{}" text-anchor="middle">cases, sorted by ratio ({})</text>)"
                    "\n",
                    (g.left + g.right) / 2, g.height - 14, cases);
}

void draw_labels(const ChartGeometry& g, const std::vector<TimedCase>& timed, std::string& svg)
{
    svg += "<g font-size=\"11\" text-anchor=\"end\">\n";
    for (std::size_t i = 0; i < timed.size(); ++i) {
        // Upright text hangs from its anchor; half the font's height to the
        // right centres it under the bar.
        double x = g.bar_centre(i, timed.size()) + 4, y = g.bottom + 6;
        // Turned about its anchor, the end of a name touches the plot and its start lies below.
        // The name is shortened before it is escaped, since a cut after that could split an entity
        // such as &amp;.
        svg += fmt::format(
            R"svg(<text x="{:.2f}" y="{}" transform="rotate(-90 {:.2f} {})">{}</text>)svg"
            "\n",
            x, y, x, y, xml_escape(label_of(timed[i].name)));
    }
    svg += "</g>\n";
}

// Needs at least one timed case, as the plot's width is divided by their number.
void draw_bars(const ChartGeometry& g, const std::vector<TimedCase>& timed, std::string& svg)
{
    // The share of the plot's width that one case gets. Up to 71 cases (71 * 12 = 852) a bar fills
    // 80 percent of it; from 72 (864) on it is one unit wider than its share.
    double step = (g.right - g.left) / static_cast<double>(timed.size());
    // Many bars overlap and are drawn without smoothing, so that they join
    // into one area instead of leaving pale seams where they meet.
    double bar_width =
        static_cast<double>(timed.size()) * label_pitch <= 860 ? step * 0.8 : step + 1;
    // The line the bars start from. It lies inside the plot because chart_geometry always takes
    // the logarithm 0 into its range.
    double one = g.y_of(1);
    svg += "<g shape-rendering=\"crispEdges\">\n";
    for (std::size_t i = 0; i < timed.size(); ++i) {
        const TimedCase& c = timed[i];
        double y = g.y_of_log(c.log_ratio());
        // When bars are wider than their share, the first would begin half a unit left of the plot
        // and the last end as far beyond it, so both are clipped to the frame.
        double x = std::max(g.left, g.bar_centre(i, timed.size()) - bar_width / 2);
        double width = std::min(g.right, x + bar_width) - x;
        // SVG's y grows downwards and a rect takes its upper edge and a height that is not
        // negative. A ratio below 1 hangs from the line at 1, one above stands on it. The noise
        // colour goes before the other two, whichever way the ratio points.
        svg +=
            fmt::format(R"(<rect x="{:.2f}" y="{:.2f}" width="{:.2f}" height="{:.2f}" fill="{}">)",
                        x, std::min(y, one), width, std::abs(y - one),
                        c.noise         ? noise_colour
                        : c.ratio() < 1 ? faster_colour
                                        : slower_colour);
        // A title inside a shape is what viewers show as its tooltip, so the full name can be read
        // here even where the label is shortened.
        svg += fmt::format("<title>{}: {:.4g} ({:.6g} s -&gt; {:.6g} s)</title></rect>\n",
                           xml_escape(spelled_name(c.name)), c.ratio(), c.old_s, c.new_s);
    }
    svg += "</g>\n";
    // Drawn after the bars, so that it stays visible where they meet it.
    svg += fmt::format(
        R"(<line x1="{}" y1="{:.2f}" x2="{}" y2="{:.2f}" stroke="#212121" stroke-width="2"/>)"
        "\n",
        g.left, one, g.right, one);
}

void draw_mean(const ChartGeometry& g, double mean, std::string& svg)
{
    double y = g.y_of(mean);
    svg += fmt::format(
        R"(<line x1="{}" y1="{:.2f}" x2="{}" y2="{:.2f}" stroke="{}" stroke-width="2"/>)"
        "\n",
        g.left, y, g.right, y, mean_colour);
    // With paint-order the white stroke is laid under the fill, an outline that keeps the text
    // legible across the bars.
    svg += fmt::format(
        R"(<text x="{}" y="{:.2f}" text-anchor="end" fill="{}" stroke="#ffffff" stroke-width="3" paint-order="stroke">)"
        "geometric mean {}</text>"
        "\n",
        g.right - 6, y - 6, mean_colour, format_ratio(mean));
}

void draw_title(const ChartGeometry& g, const Comparison& comparison, std::string& svg)
{
    std::string title = "time per case, new run against old";
    if (auto mean = geometric_mean(comparison.timed))
        title += ": geometric mean of the ratios " + format_ratio(*mean);
    // The title consists of fixed words and a formatted number, so it needs no escaping.
    svg += fmt::format(R"(<text x="{}" y="28" font-size="16">{}</text>)"
                       "\n",
                       g.left, title);
    // The legend explains the noise colour only if some case is marked as noise.
    const bool noise = std::any_of(comparison.timed.begin(), comparison.timed.end(),
                                   [](const TimedCase& c) { return c.noise; });
    svg +=
        fmt::format(R"(<text x="{}" y="28" text-anchor="end"><tspan fill="{}">faster</tspan> )"
                    R"(<tspan fill="{}">slower</tspan>{}</text>)"
                    "\n",
                    g.right, faster_colour, slower_colour,
                    noise ? fmt::format(R"( <tspan fill="{}">noise</tspan>)", noise_colour) : "");
}

} // namespace

// The ratio has to be above zero, since its logarithm is taken.
double ChartGeometry::y_of(double ratio) const
{
    return y_of_log(std::log(ratio));
}

// Maps log_lowest to the bottom and log_highest to the top, linearly between. With the default
// geometry the ratio 1 has the logarithm 0, a share of 0.5 and so y = 460 - 0.5 * 410 = 255.
double ChartGeometry::y_of_log(double log_ratio) const
{
    double share = (log_ratio - log_lowest) / (log_highest - log_lowest);
    return bottom - share * (bottom - top);
}

// The plot is divided into count equal shares and the middle of one returned: the first of 4 on a
// plot from 80 to 940 is at 80 + 0.5 * 860 / 4 = 187.5. The count must not be zero.
double ChartGeometry::bar_centre(std::size_t index, std::size_t count) const
{
    return left + (static_cast<double>(index) + 0.5) * (right - left) / static_cast<double>(count);
}

// Sizes the picture to the number of cases and the length of their names, and the scale to their
// ratios. Without a timed case the defaults of ChartGeometry stand.
ChartGeometry chart_geometry(const Comparison& comparison)
{
    ChartGeometry g;
    if (comparison.timed.empty())
        return g;
    std::size_t longest = 0;
    for (const auto& c : comparison.timed)
        longest = std::max(longest, label_of(c.name).size());
    // 71 cases still fit the 860 units; 100 need 1200, which puts the right edge at 1280 and the
    // width at 1300.
    g.right = g.left + std::max(860.0, label_pitch * static_cast<double>(comparison.timed.size()));
    g.width = g.right + 20;
    // longest counts bytes, at least as many as characters, so names outside ASCII get more room,
    // not less. The last 36 units hold the caption under the names.
    g.height = std::ceil(g.bottom + 12 + static_cast<double>(longest) * label_char_width + 36);
    double log_mean = std::log(*geometric_mean(comparison.timed));
    // Relies on the cases being sorted by ratio: the first has the lowest and the last the
    // highest. The 0 keeps the line at ratio 1 in the plot even if all cases went the same way.
    double lowest = std::min({0.0, log_mean, comparison.timed.front().log_ratio()});
    double highest = std::max({0.0, log_mean, comparison.timed.back().log_ratio()});
    // The lower bound matters when every ratio is 1: the range would otherwise be empty and
    // y_of_log would divide by zero.
    double margin = std::max((highest - lowest) * 0.08, std::log(1.05));
    // The ends stay ratios that a double holds, so that ticks can be found.
    g.log_lowest = std::max(lowest - margin, std::log(std::numeric_limits<double>::denorm_min()));
    g.log_highest = std::min(highest + margin, std::log(std::numeric_limits<double>::max()));
    return g;
}

// Wide ranges get ticks at 1, 2 and 5 times powers of ten, or at powers alone; narrow ones, where
// those would leave too few, get evenly spaced ratios.
std::vector<double> ratio_ticks(double lowest, double highest)
{
    // The quotient may overflow to infinity for extreme ratios, which still chooses this branch.
    if (highest / lowest >= 4) {
        if (auto ticks = decade_ticks(lowest, highest, {1, 2, 5}); ticks.size() <= 12)
            return ticks;
        // From 0.0009 to 1100 the mantissas 1, 2 and 5 give 19 ticks, above the limit of 12, while
        // the powers of ten alone give 7.
        if (auto ticks = decade_ticks(lowest, highest, {1}); ticks.size() <= 12)
            return ticks;
        return sparse_decade_ticks(lowest, highest);
    }
    // From 0.8 to 1.5 the rough step is about 0.117, rounded to 0.1, and the loop runs k from 8 to
    // 15.
    double step = nice_step((highest - lowest) / 6);
    std::vector<double> ticks;
    // The ends count as inside although k * step may miss them by a rounding.
    double slack = 1e-9 * step;
    // Each tick is a multiple of the step and not the sum of earlier steps, so rounding errors do
    // not add up.
    for (double k = std::ceil((lowest - slack) / step); k * step <= highest + slack; ++k)
        ticks.push_back(k * step);
    return ticks;
}

std::string comparison_svg(const Comparison& comparison)
{
    ChartGeometry g = chart_geometry(comparison);
    std::string svg = fmt::format(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" viewBox="0 0 {0} {1}" )"
        R"(font-family="sans-serif" font-size="13">)"
        "\n"
        R"(<rect width="{0}" height="{1}" fill="#ffffff"/>)"
        "\n",
        g.width, g.height);
    // SVG paints in document order: the grid has to come before the bars and the mean line after
    // them.
    draw_title(g, comparison, svg);
    draw_axes(g, comparison.timed.size(), svg);
    // No mean means no timed case, and then draw_bars must not run. The axes are drawn all the
    // same, on the default scale.
    if (auto mean = geometric_mean(comparison.timed)) {
        draw_bars(g, comparison.timed, svg);
        draw_labels(g, comparison.timed, svg);
        draw_mean(g, *mean, svg);
    }
    else {
        svg += fmt::format(
            R"(<text x="{}" y="{}" text-anchor="middle">no case passed in both runs with a time</text>)"
            "\n",
            (g.left + g.right) / 2, (g.top + g.bottom) / 2);
    }
    svg += "</svg>\n";
    return svg;
}

} // namespace vxcheck
