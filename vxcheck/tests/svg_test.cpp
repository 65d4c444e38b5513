// The picture is rendered as a viewer would show it and checked pixel by
// pixel where the bars, the ratio 1 line and the geometric mean must be.
#include "compare/svg.hpp"
#include "test_support.hpp"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

// POSIX leaves this declaration to the program; render() hands it to posix_spawn so that the
// converter gets the test's own environment.
extern char** environ;

namespace {

struct Rgb {
    int r, g, b;
};

// The decoded pixels are kept in memory as rows of three bytes a pixel with no padding, so a
// Picture stays usable after its PNG file is gone.
class Picture {
public:
    Picture(const std::string& png_path)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, png_path.c_str()))
            throw std::runtime_error("cannot read " + png_path + ": " + image.message);
        // The format has to be set after the header is read and before the size is computed:
        // PNG_IMAGE_SIZE and the decoding both depend on it.
        image.format = PNG_FORMAT_RGB;
        width_ = image.width;
        height_ = image.height;
        pixels_.resize(PNG_IMAGE_SIZE(image));
        // A row stride of 0 means packed rows from the top down, which at() counts on. With no
        // background given, libpng blends transparent pixels into the zeroed buffer, so an
        // unpainted background would read as black, not white.
        if (!png_image_finish_read(&image, nullptr, pixels_.data(), 0, nullptr))
            throw std::runtime_error("cannot decode " + png_path + ": " + image.message);
    }
    unsigned width() const { return width_; }
    unsigned height() const { return height_; }
    // Coordinates are cut down to the pixel that holds them and must lie inside the picture. In a
    // picture 960 wide, (10.7, 2.2) is column 10 of row 2, at byte (2 * 960 + 10) * 3 = 5790.
    Rgb at(double x, double y) const
    {
        std::size_t offset =
            (static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)) * 3;
        return {pixels_[offset], pixels_[offset + 1], pixels_[offset + 2]};
    }

private:
    unsigned width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

class RenderedChart : public testing::Test {
protected:
    // The chart goes through files: SVG text, the converter, a PNG, then the decoded Picture. A
    // failed step throws, which ends the test before it looks at pixels that do not exist.
    Picture render(const vxcheck::Comparison& comparison)
    {
        std::string svg = (dir_.path() / "chart.svg").string(),
                    png = (dir_.path() / "chart.png").string();
        // The stream is a temporary, closed at the end of this statement, so the whole SVG is on
        // disk before the converter starts.
        std::ofstream(svg) << vxcheck::comparison_svg(comparison);
        std::vector<std::string> words = {RSVG_CONVERT, "-o", png, svg};
        // These pointers lead into the strings of `words`, which must stay alive and unchanged
        // until the process has been started.
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t pid;
        // posix_spawn does not search PATH, so RSVG_CONVERT has to be a path, and it reports
        // failure through its return value rather than errno.
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start " RSVG_CONVERT);
        int status = 0;
        // The PNG may be read only once the converter has ended; a death by signal counts as a
        // failure just as a non-zero status does.
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error(RSVG_CONVERT " could not render the picture");
        return Picture(png);
    }

private:
    vxcheck::test::TempDir dir_;
};

// Each pair is the old time, then the new one, so {4, 1} has the ratio 0.25. The pixel tests pass
// pairs in ascending ratio, which makes the index here also the bar's place from the left.
vxcheck::Comparison comparison_of(const std::vector<std::pair<double, double>>& old_new)
{
    vxcheck::Comparison comparison;
    for (std::size_t i = 0; i < old_new.size(); ++i)
        comparison.timed.push_back(
            {"case" + std::to_string(i), old_new[i].first, old_new[i].second, false});
    return comparison;
}

// Each channel may be off by 12, which leaves room for rounding and smoothing in the renderer: a
// red channel of 46 passes from 34 to 58. A mismatch is reported and the test goes on to its other
// pixels.
void expect_colour(const Picture& picture, double x, double y, Rgb expected, const char* what)
{
    Rgb found = picture.at(x, y);
    EXPECT_TRUE(std::abs(found.r - expected.r) <= 12 && std::abs(found.g - expected.g) <= 12 &&
                std::abs(found.b - expected.b) <= 12)
        << what << " at (" << x << ", " << y << "): found rgb(" << found.r << ", " << found.g
        << ", " << found.b << "), expected rgb(" << expected.r << ", " << expected.g << ", "
        << expected.b << ")";
}

// Any two of these differ by more than 24 in some channel, twice the tolerance, so one pixel
// cannot pass for two colours.
constexpr Rgb white{255, 255, 255}, green{0x2e, 0x7d, 0x32}, red{0xc6, 0x28, 0x28},
    blue{0x15, 0x65, 0xc0}, near_black{0x21, 0x21, 0x21};

// Ratios 0.25, 0.5, 1, 2 and 8: a geometric mean of 2^0.2, between 1 and 2.
TEST_F(RenderedChart, BarsRunFromOneToTheirRatioOnALogScaleWithTheMeanAcross)
{
    vxcheck::Comparison comparison = comparison_of({{4, 1}, {2, 1}, {1, 1}, {1, 2}, {1, 8}});
    Picture picture = render(comparison);
    vxcheck::ChartGeometry g = vxcheck::chart_geometry(comparison);
    // Equal sizes mean that one unit of the geometry is one pixel, so its coordinates can be used
    // on the picture directly. Any other size would put the samples below in the wrong places.
    ASSERT_EQ(picture.width(), static_cast<unsigned>(g.width));
    ASSERT_EQ(picture.height(), static_cast<unsigned>(g.height));
    auto x = [&](std::size_t i) { return g.bar_centre(i, 5); };
    double mean = std::pow(2.0, 0.2);

    // a speed-up hangs below 1 and ends at its ratio
    expect_colour(picture, x(0), g.y_of(0.5), green, "the 0.25 bar at 0.5");
    // Samples near an end stop short of it, 0.27 for 0.25 and 7 for 8, since the edge pixel itself
    // can be a blend of two colours.
    expect_colour(picture, x(0), g.y_of(0.27), green, "the 0.25 bar near its end");
    expect_colour(picture, x(1), g.y_of(0.7), green, "the 0.5 bar at 0.7");
    expect_colour(picture, x(1), g.y_of(0.4), white, "below the end of the 0.5 bar");
    // 1.6 lies clear of the mean at about 1.15, whose line crosses the plot here too.
    expect_colour(picture, x(0), g.y_of(1.6), white, "above a speed-up");
    // a slow-down stands above 1
    expect_colour(picture, x(3), g.y_of(1.6), red, "the 2 bar at 1.6");
    expect_colour(picture, x(3), g.y_of(2.6), white, "above the end of the 2 bar");
    expect_colour(picture, x(4), g.y_of(7), red, "the 8 bar near its end");
    expect_colour(picture, x(4), g.y_of(0.7), white, "below a slow-down");
    // no bar where nothing changed, but the line of ratio 1 and the mean
    expect_colour(picture, x(2), g.y_of(1.6), white, "above the case of ratio 1");
    expect_colour(picture, x(2), g.y_of(0.6), white, "below the case of ratio 1");
    expect_colour(picture, x(2), g.y_of(1), near_black, "the line of ratio 1");
    // Bars 3 and 4 cover the height of the mean, so blue there also shows that the line is drawn
    // over the bars.
    for (std::size_t i = 0; i < 5; ++i)
        expect_colour(picture, x(i), g.y_of(mean), blue, "the geometric mean");
    // the mean is between 1 and 2 on a log scale: nearer 1 than 2 on the page
    EXPECT_LT(g.y_of(1) - g.y_of(mean), g.y_of(mean) - g.y_of(2));
    // each case's name is written under its bar
    for (std::size_t i = 0; i < 5; ++i) {
        // One dark pixel in a band nine columns wide around the bar's centre is enough, so the
        // check does not depend on the shapes of the letters.
        bool inked = false;
        for (double y = g.bottom + 6; y < g.height - 30; ++y)
            for (double dx = -4; dx <= 4; ++dx)
                inked = inked || picture.at(x(i) + dx, y).r < 128;
        EXPECT_TRUE(inked) << "no name under bar " << i;
    }
    EXPECT_EQ(picture.at((x(0) + x(1)) / 2, g.bottom + 20).r, 255) << "between two names";
}

TEST_F(RenderedChart, ManyCasesJoinIntoAreasWithoutGaps)
{
    std::vector<std::pair<double, double>> cases;
    // 500 halves and 500 doubles cancel out to a geometric mean of 1, which keeps the mean's line
    // away from the samples at 0.7 and 1.4.
    for (int i = 0; i < 1000; ++i)
        cases.push_back({1, i < 500 ? 0.5 : 2});
    vxcheck::Comparison comparison = comparison_of(cases);
    Picture picture = render(comparison);
    vxcheck::ChartGeometry g = vxcheck::chart_geometry(comparison);
    // every column of pixels inside each half is the bar's colour
    for (double x = g.left + 2; x < (g.left + g.right) / 2 - 2; x += 1)
        expect_colour(picture, x, g.y_of(0.7), green, "the speed-ups");
    // Two pixels are left out at the middle and at the edges, where a column may be shared with
    // another colour.
    for (double x = (g.left + g.right) / 2 + 2; x < g.right - 2; x += 1)
        expect_colour(picture, x, g.y_of(1.4), red, "the slow-downs");
}

TEST_F(RenderedChart, AnEmptyComparisonStillRenders)
{
    // With no cases there is no ratio to take a mean or a range from, yet the result must still be
    // an SVG that the converter accepts.
    Picture picture = render(vxcheck::Comparison{});
    EXPECT_EQ(picture.width(), 960u);
}

TEST(ComparisonSvg, NamesAreEscapedAndAxesLabelled)
{
    vxcheck::Comparison comparison;
    // XML 1.0 does not allow the control character \x01 even when escaped, so it has to appear as
    // four visible characters.
    comparison.timed.push_back({"a<b>&\"c\"\x01", 1, 2, false});
    std::string svg = vxcheck::comparison_svg(comparison);
    EXPECT_NE(svg.find("<title>a&lt;b&gt;&amp;&quot;c&quot;\\x01: 2 "), std::string::npos) << svg;
    EXPECT_NE(svg.find("time ratio new/old (log scale"), std::string::npos);
    EXPECT_NE(svg.find("cases, sorted by ratio (1)"), std::string::npos);
    EXPECT_NE(svg.find("geometric mean 2.000"), std::string::npos);
}

TEST(ComparisonSvg, NamesEachCaseUnderItsBarOnAWiderPlot)
{
    vxcheck::Comparison comparison;
    for (int i = 0; i < 100; ++i)
        comparison.timed.push_back({"case" + std::to_string(i), 1, 2, false});
    // The name has 5 + 60 + 4 = 69 characters and is shown as 40: the first 19, an ellipsis and
    // the last 20.
    comparison.timed.push_back({"long/" + std::string(60, 'x') + "/end", 1, 2, false});
    std::string svg = vxcheck::comparison_svg(comparison);
    vxcheck::ChartGeometry g = vxcheck::chart_geometry(comparison);
    // 12 units a bar make at least 1212 here, wider than the whole picture of an empty comparison.
    EXPECT_GE(g.right - g.left, 101 * 12);
    for (std::size_t i = 0; i < 100; ++i) {
        // Text turned by -90 degrees has its letters to the left of the baseline, so a baseline 4
        // units right of the centre puts them under the bar.
        double x = g.bar_centre(i, 101) + 4;
        EXPECT_NE(
            svg.find(fmt::format(
                R"svg(<text x="{:.2f}" y="{}" transform="rotate(-90 {:.2f} {})">case{}</text>)svg",
                x, g.bottom + 6, x, g.bottom + 6, i)),
            std::string::npos)
            << i;
    }
    // a long name keeps its start and end
    EXPECT_NE(
        svg.find(">long/" + std::string(14, 'x') + "\u2026" + std::string(16, 'x') + "/end</text>"),
        std::string::npos);
}

TEST(RatioTicks, AreRoundNumbersInsideTheRange)
{
    struct Row {
        double lowest, highest;
        std::vector<double> ticks;
    };
    // The step follows the width of the range: 1-2-5 steps for 0.2 to 12, steps of 0.2 for 0.5 to
    // 1.8, every fifth decade up to 1e40. An end of the range is a tick only if it is itself a
    // round number, so 0.5 to 1.8 starts at 0.6.
    const Row rows[] = {
        {0.2, 12, {0.2, 0.5, 1, 2, 5, 10}},
        {0.5, 1.8, {0.6, 0.8, 1, 1.2, 1.4, 1.6, 1.8}},
        {0.95, 1.05, {0.96, 0.98, 1, 1.02, 1.04}},
        {0.7, 1.3, {0.7, 0.8, 0.9, 1, 1.1, 1.2, 1.3}},
        {1e-4, 1e4, {1e-4, 1e-3, 1e-2, 1e-1, 1, 10, 100, 1000, 1e4}},
        // the ratios of extreme times span hundreds of decades
        {1e-300, 1e300, {1e-300, 1e-200, 1e-100, 1, 1e100, 1e200, 1e300}},
        {0.5, 1e40, {1, 1e5, 1e10, 1e15, 1e20, 1e25, 1e30, 1e35, 1e40}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.lowest << " to " << row.highest);
        std::vector<double> ticks = vxcheck::ratio_ticks(row.lowest, row.highest);
        ASSERT_EQ(ticks.size(), row.ticks.size());
        // The tolerance is relative because a fixed 1e-9 would accept any tiny value for 1e-300
        // and reject a mere rounding error at 1e300.
        for (std::size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], row.ticks[i], 1e-9 * row.ticks[i]);
    }
}

} // namespace
