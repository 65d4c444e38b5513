// The report's page as a reader sees it: headless Chromium renders the page
// of five fixture runs, and the test reads back the rendered DOM and a
// screenshot at 1280x800.
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <fmt/format.h>

#include "process_runner.hpp"
#include "target/toolchain.hpp"
#include "test_support.hpp"

namespace fs = std::filesystem;
using namespace vxcheck;
using namespace vxcheck::test;

namespace {

const fs::path fixtures = fs::path(VXCHECK_FIXTURES) / "report";

// The fixed path is tried before PATH. An empty result makes the tests skip, not fail.
std::optional<std::string> find_chromium()
{
    if (::access("/usr/bin/chromium", X_OK) == 0)
        return "/usr/bin/chromium";
    if (auto path = find_in_path("chromium"))
        return path->string();
    return std::nullopt;
}

struct Rgb {
    int r, g, b;
    // A difference of 3 in each channel is allowed, so that small rounding in the rendering does
    // not matter.
    bool near(Rgb o) const
    {
        return std::abs(r - o.r) <= 3 && std::abs(g - o.g) <= 3 && std::abs(b - o.b) <= 3;
    }
};

// Expects "#" and six hex digits, two for each channel: "#b7e1b0" gives 183, 225, 176.
Rgb hex(std::string_view css) // "#b7e1b0"
{
    const auto part = [&](std::size_t i) {
        return std::stoi(std::string(css.substr(1 + 2 * i, 2)), nullptr, 16);
    };
    return {part(0), part(1), part(2)};
}

// A PNG decoded once into RGB bytes, three to a pixel, row after row from the top. The constructor
// throws on a file it cannot read or decode, so an existing object has its pixels.
class Screenshot {
public:
    explicit Screenshot(const fs::path& file)
    {
        png_image image{};
        // libpng's simplified reader needs the version set before the first call. That call fills
        // in the size, and the format must be chosen before PNG_IMAGE_SIZE, since the number of
        // bytes depends on it.
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, file.c_str()))
            throw std::runtime_error("cannot read " + file.string() + ": " + image.message);
        image.format = PNG_FORMAT_RGB;
        width = image.width;
        height = image.height;
        pixels_.resize(PNG_IMAGE_SIZE(image));
        // The row stride of 0 asks for rows packed without gaps, which the offset in at() relies
        // on.
        if (!png_image_finish_read(&image, nullptr, pixels_.data(), 0, nullptr))
            throw std::runtime_error("cannot decode " + file.string() + ": " + image.message);
    }
    // The caller keeps x below width and y below height. In a picture 1280 wide, the pixel x = 2,
    // y = 1 starts at byte (1280 + 2) * 3 = 3846.
    Rgb at(unsigned x, unsigned y) const
    {
        const std::size_t offset = (static_cast<std::size_t>(y) * width + x) * 3;
        return {pixels_[offset], pixels_[offset + 1], pixels_[offset + 2]};
    }
    // Pixels of the colour inside the box [x0, x1) x [y0, y1).
    std::size_t count(Rgb colour, unsigned x0, unsigned y0, unsigned x1, unsigned y1) const
    {
        std::size_t n = 0;
        for (unsigned y = y0; y < y1; ++y)
            for (unsigned x = x0; x < x1; ++x)
                n += at(x, y).near(colour) ? 1u : 0u;
        return n;
    }
    unsigned width = 0, height = 0;

private:
    std::vector<std::uint8_t> pixels_;
};

// Before each test vxcheck writes the report of the five fixture runs into a new folder; the test
// then calls browse, once for the DOM and once for a picture.
class ReportInBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        chromium_ = find_chromium();
        // The skip leaves SetUp and the test body is not run, so browse can use chromium_ without
        // checking it.
        if (!chromium_)
            GTEST_SKIP() << "chromium is not installed (apt-get install chromium)";
        // The first run gets its label on the command line. c.json and run5.json show up in the
        // page as carol and erin, so a label need not match the file name.
        const auto outcome = run_vxcheck(
            {"report", "alice=" + (fixtures / "alice.json").string(),
             (fixtures / "bob.json").string(), (fixtures / "c.json").string(),
             (fixtures / "dave.json").string(), (fixtures / "run5.json").string(), "--weights",
             (fixtures / "weights.txt").string(), "--html", page().string()});
        ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
    }

    fs::path page() const { return dir_.path() / "report.html"; }

    // Chromium on the page with a profile of its own in the test's folder,
    // and nothing reached beyond the file.
    ProcessOutcome browse(const std::vector<std::string>& what)
    {
        std::vector<std::string> argv{*chromium_,
                                      "--headless",
                                      "--disable-gpu",
                                      "--disable-quic",
                                      "--no-first-run",
                                      "--disable-background-networking",
                                      "--disable-component-update",
                                      "--disable-sync",
                                      "--user-data-dir=" + (dir_.path() / "profile").string()};
        if (::geteuid() == 0)
            argv.push_back("--no-sandbox"); // Chromium refuses its sandbox to root
        argv.insert(argv.end(), what.begin(), what.end());
        // The page's address comes after all the options.
        argv.push_back("file://" + page().string());
        ProcessRequest request;
        request.argv = argv;
        request.environment = {"PATH=/usr/bin:/bin", "HOME=" + dir_.path().string(),
                               "LANG=C.UTF-8"};
        // A browser that hangs is stopped after two minutes; it then has no exit status, and the
        // test's check for 0 fails.
        request.timeout = std::chrono::seconds(120);
        return run_process(request);
    }

    TempDir dir_;
    std::optional<std::string> chromium_;
};

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(ReportInBrowser, TheRenderedPageShowsEveryRunCaseScoreAndMessage)
{
    const auto outcome = browse({"--dump-dom"});
    ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
    const auto& dom = outcome.out;
    ASSERT_TRUE(contains(dom, "<h1>vxcheck report</h1>")) << dom.substr(0, 2000);
    // Points follow the weights file and not the number of cases: carol and dave both pass 6 of 8,
    // but have 7 and 8 of the 11 points.
    const std::vector<std::pair<std::string, std::string>> runs = {
        {"alice", "8/8, 11/11 points (100.0%)"},
        {"bob", "7/8, 10/11 points (90.9%)"},
        {"carol", "6/8, 7/11 points (63.6%)"},
        {"dave", "6/8, 8/11 points (72.7%)"},
        {"erin", "6/8, 9/11 points (81.8%)"}};
    for (const auto& [label, score] : runs) {
        SCOPED_TRACE(label);
        EXPECT_TRUE(contains(dom, "</span>" + label + "</th><td>riscv64</td>"));
        EXPECT_TRUE(contains(dom, "<td class=\"score-cell\">" + score + "</td>"));
        EXPECT_TRUE(contains(dom, "\">" + label + "</th>")); // its column of the matrix
    }
    for (const auto* name : {"basics/hello", "basics/sum", "big/sort", "crash/null", "io/echo",
                             "loops/fib", "loops/primes", "syntax/missing_semicolon"})
        EXPECT_TRUE(contains(dom, fmt::format("<th>{}</th>", name))) << name;
    // Each failed cell links to its message, which names the run and the case.
    const std::vector<std::tuple<std::string, std::string, std::string>> failures = {
        {"bob", "loops/fib", "13 &lt; 21 &amp; 34"},
        {"carol", "big/sort", "no end within 10 s"},
        {"carol", "crash/null", "Segmentation fault in main"},
        {"dave", "syntax/missing_semicolon", "must refuse it"},
        {"erin", "basics/sum", "exit status 1, expected 0"},
        {"erin", "loops/primes", "expected declaration before"}};
    for (const auto& [label, name, text] : failures) {
        SCOPED_TRACE(label + ": " + name);
        // The first expected text holds &lt; and &amp; because the DOM is dumped as HTML: the
        // message must show up as text, not be taken for markup.
        const auto heading = fmt::format("<h3>{}: {}: ", label, name);
        const auto at = dom.find(heading);
        ASSERT_NE(at, std::string::npos);
        // Looks backwards from the heading for the nearest id attribute, skips the four characters
        // of id=" and reads up to the closing quote, for example m3-4. A matrix cell must link to
        // that same id.
        const auto id_start = dom.rfind("id=\"", at);
        const auto id = dom.substr(id_start + 4, dom.find('"', id_start + 4) - id_start - 4);
        EXPECT_TRUE(contains(dom, "<a href=\"#" + id + "\">")) << id;
        EXPECT_NE(dom.find(text, at), std::string::npos);
    }
    // Both indexes count from 0: dave is run 3 and io/echo is case 4 in the sorted list. The case
    // is absent from dave's results, and the page shows it as not-run with a message of its own.
    EXPECT_TRUE(contains(dom, "<td class=\"r3 v-not-run\" title=\"build 0.000 s, run 0.000 s\">"
                              "<a href=\"#m3-4\">not-run</a></td>"));
    EXPECT_TRUE(
        contains(dom, "<h3>dave: io/echo: not-run</h3><pre>not in this run's results</pre>"));
    // These are fixed words, so a verdict added to the page is checked only once it is listed
    // here.
    for (const auto* verdict :
         {"passed", "wrong-output", "wrong-status", "timed-out", "crashed", "output-too-large",
          "build-failed", "no-expected", "built", "wrong-build-error", "not-run"})
        EXPECT_TRUE(contains(dom, fmt::format("</span><b>{}</b>: ", verdict))) << verdict;
    EXPECT_TRUE(contains(dom, "alice: 182.000 ms"));
}

// Judges the picture by counting colours. At the end the last 24 columns, 24 * 800 = 19,200
// pixels, must all be white, which a table wider than the window would break.
TEST_F(ReportInBrowser, TheFirstScreenHoldsTheWholeMatrixAndNothingIsCutOff)
{
    const auto shot = dir_.path() / "shot.png";
    // A scrollbar would sit in the right-hand strip that has to be white, so it is hidden.
    const auto outcome =
        browse({"--screenshot=" + shot.string(), "--window-size=1280,800", "--hide-scrollbars"});
    ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
    const Screenshot picture(shot);
    // The size is asserted before any counting, since the boxes below have to lie inside the
    // picture.
    ASSERT_EQ(picture.width, 1280u);
    ASSERT_EQ(picture.height, 800u);
    const Rgb white{255, 255, 255};
    // Of 1,024,000 pixels fewer than 993,280 may be white, so about 3 in 100 must show something.
    // The tolerance of near counts a very light grey, from 252 up, as white.
    const auto all = static_cast<std::size_t>(picture.width) * picture.height;
    const auto blank = picture.count(white, 0, 0, picture.width, picture.height);
    EXPECT_LT(blank, all * 97 / 100) << "the page is blank";
    // The dark text colour is looked for only in the top left 400 by 60 pixels, where the title
    // stands.
    EXPECT_GT(picture.count({34, 34, 34}, 0, 0, 400, 60), 50u) << "no title at the top";
    // Every verdict of the fixture has cells on the first screen: the matrix
    // is there down to its last case.
    for (const auto* colour :
         {"#b7e1b0", "#f4a6a6", "#f8c48c", "#c9b3e6", "#e57373", "#f2a0c8", "#f7e17a"})
        EXPECT_GT(picture.count(hex(colour), 0, 0, picture.width, picture.height), 200u) << colour;
    // Nothing runs past the right edge: the last columns are background.
    EXPECT_EQ(picture.count(white, picture.width - 24, 0, picture.width, picture.height),
              24u * picture.height);
}

} // namespace
