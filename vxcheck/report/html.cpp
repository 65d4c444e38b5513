// The report as one self-contained HTML page.  Everything works without
// script: the filter is checkboxes that style rules read, and each failed
// cell is a link to its message further down.
#include <algorithm>
#include <array>
#include <span>

#include <fmt/format.h>

#include "xml_escape.hpp"
#include "writers.hpp"

namespace vxcheck {

namespace {

// The runs' colours in the chart of timer totals.
constexpr std::array<std::string_view, 8> run_colours{"#1565c0", "#ef6c00", "#2e7d32", "#6a1b9a",
                                                      "#c62828", "#00838f", "#5d4037", "#455a64"};

std::string esc(std::string_view text)
{
    return xml_escape(text);
}

std::string_view run_colour(std::size_t run)
{
    // The colours start again after the last: run 8 has the colour of run 0.
    return run_colours[run % run_colours.size()];
}

// The class must agree with the ".v-" rules that style() writes from the legend's names, or the
// cell gets no colour.
std::string cell_class(const CaseResult& cell)
{
    return "v-" + cell_text(cell);
}

// The filter rests on three kinds of class and id: r0, r1 and so on mark what belongs to a run,
// v-NAME marks a verdict, and fr0 or fv-NAME is the checkbox that controls it. The "~" in the
// selectors reaches only later siblings, so the checkboxes must stand before the main element.
std::string style(const Grade& grade, std::span<const VerdictKind> legend)
{
    std::string css =
        R"(body{font:14px/1.4 system-ui,sans-serif;margin:16px 24px;color:#222;background:#fff}
h1{font-size:22px;margin:0 0 8px}h2{font-size:17px;margin:18px 0 6px}
table{border-collapse:collapse}th,td{border:1px solid #bbb;padding:3px 8px;text-align:left;white-space:nowrap}
thead th{background:#f0f0f0}.scroll{overflow-x:auto;max-width:100%}
td a{color:inherit}.score th,.score td{font-weight:bold;background:#f7f7f7}
.toggle{position:absolute;opacity:0;width:1px;height:1px}
.filter label{display:inline-block;border:1px solid #999;border-radius:4px;padding:1px 8px;margin:2px;cursor:pointer;opacity:.45}
.swatch{display:inline-block;width:12px;height:12px;border:1px solid #888;vertical-align:-1px;margin-right:5px}
.legend{columns:2 360px;padding-left:0;list-style:none;margin:0}
article.message{border:1px solid #ccc;border-left-width:8px;margin:8px 0;padding:4px 10px;background:#fff}
.message:target{outline:3px solid #1565c0}
.message pre{white-space:pre-wrap;word-break:break-all;margin:4px 0;font-size:12px;background:#fafafa}
.message h3{font-size:14px;margin:2px 0}
)";
    // Doubled braces are literal ones to fmt. The verdict's background fills cells and swatches,
    // but the more specific article.message rule keeps a message white, so only its left border
    // takes the colour.
    for (const auto& entry : legend)
        css += fmt::format(".v-{0}{{background:{1}}}.message.v-{0}{{border-left-color:{1}}}\n",
                           entry.name, entry.colour);
    // Ticking a run brightens its label. Unticking it hides everything of class rN at once: its
    // row, column, messages and bars.
    for (std::size_t r = 0; r < grade.runs.size(); ++r) {
        css += fmt::format("#fr{0}:checked~main label[for=fr{0}]{{opacity:1}}", r);
        css += fmt::format("#fr{0}:not(:checked)~main .r{0}{{display:none}}\n", r);
    }
    // An unticked verdict only dims its cells, because removing single cells would shift the rest
    // of the row under the wrong runs.
    for (const auto& entry : legend) {
        css += fmt::format("#fv-{0}:checked~main label[for=fv-{0}]{{opacity:1}}", entry.name);
        css += fmt::format("#fv-{0}:not(:checked)~main td.v-{0}{{opacity:.2}}\n", entry.name);
    }
    // A case is listed while one of its cells in a shown run has a shown
    // verdict; browsers without :has() list every case.
    css += "@supports selector(:has(a)){main tr.case{display:none}\n";
    // One rule for each pair of run and verdict. All case rows start hidden, and a row comes back
    // when both boxes of a pair are ticked and a single cell of it has both classes. The ids make
    // these rules outweigh the one that hides.
    for (std::size_t r = 0; r < grade.runs.size(); ++r)
        for (const auto& entry : legend)
            css += fmt::format(
                "#fr{0}:checked~#fv-{1}:checked~main tr.case:has(>td.r{0}.v-{1}){{display:table-row}}\n",
                r, entry.name);
    css += "}\n";
    return css;
}

// The .toggle style makes the boxes transparent instead of removing them, so the keyboard can
// still reach them while the labels in filter() serve as the visible controls.
std::string toggles(const Grade& grade, std::span<const VerdictKind> legend)
{
    std::string html;
    // The run boxes must come before the verdict boxes, since the row rules in style() look for
    // "#frN" followed by "#fv-NAME".
    for (std::size_t r = 0; r < grade.runs.size(); ++r)
        html += fmt::format(
            "<input type=\"checkbox\" class=\"toggle\" id=\"fr{}\" checked=\"checked\"/>\n", r);
    for (const auto& entry : legend)
        html += fmt::format(
            "<input type=\"checkbox\" class=\"toggle\" id=\"fv-{}\" checked=\"checked\"/>\n",
            entry.name);
    return html;
}

// Each row carries its run's class, so the filter hides it with the rest of the run. The swatch
// shows the colour that the run's bars have in the timer chart.
std::string runs_table(const Grade& grade)
{
    std::string html =
        "<section id=\"runs\"><h2>Runs</h2>\n<table class=\"runs\"><thead><tr><th>run</th>"
        "<th>target</th><th>started</th><th>score</th></tr></thead><tbody>\n";
    for (std::size_t r = 0; r < grade.runs.size(); ++r) {
        const auto& results = grade.runs[r].results;
        html += fmt::format(
            "<tr class=\"r{}\"><th><span class=\"swatch\" style=\"background:{}\"></span>{}</th>"
            "<td>{}</td><td>{}</td><td class=\"score-cell\">{} ({:.1f}%)</td></tr>\n",
            r, run_colour(r), esc(grade.runs[r].label), esc(results.target), esc(results.started),
            esc(score_text(grade.scores[r], grade.weighted)), score_percent(grade.scores[r]));
    }
    return html + "</tbody></table></section>\n";
}

// Each label's "for" names a box from toggles(), so a click here switches a box that stands
// outside the main element. The labels have no run class and therefore stay visible when their run
// is hidden.
std::string filter(const Grade& grade, std::span<const VerdictKind> legend)
{
    std::string html = "<section id=\"filter\" class=\"filter\"><h2>Filter</h2>\n<div>Runs:";
    for (std::size_t r = 0; r < grade.runs.size(); ++r)
        html += fmt::format(" <label for=\"fr{}\">{}</label>", r, esc(grade.runs[r].label));
    html += "</div>\n<div>Verdicts:";
    for (const auto& entry : legend)
        html += fmt::format(
            " <label for=\"fv-{0}\"><span class=\"swatch v-{0}\"></span>{0}</label>", entry.name);
    return html + "</div></section>\n";
}

std::string legend_list(std::span<const VerdictKind> legend)
{
    std::string html = "<section id=\"legend\"><h2>Legend</h2>\n<ul class=\"legend\">\n";
    for (const auto& entry : legend)
        html += fmt::format(
            "<li class=\"legend-entry\"><span class=\"swatch v-{0}\"></span><b>{0}</b>: {1}</li>\n",
            entry.name, esc(entry.meaning));
    return html + "</ul></section>\n";
}

// Used by both matrix() and messages(), so a cell is a link exactly when the article it points to
// is written.
bool has_message(const CaseResult& cell)
{
    return cell.verdict != Verdict::passed && !cell.message.empty();
}

// The run comes first, then the case: run 1 and case 4 give "m1-4". The link and the article both
// take their id from here.
std::string message_id(std::size_t run, std::size_t c)
{
    return fmt::format("m{}-{}", run, c);
}

std::string matrix(const Grade& grade)
{
    std::string html =
        "<section id=\"matrix\"><h2>Cases</h2>\n<div class=\"scroll\"><table class=\"matrix\">"
        "<thead><tr><th>case</th>";
    if (grade.weighted)
        html += "<th>points</th>";
    for (std::size_t r = 0; r < grade.runs.size(); ++r)
        html += fmt::format("<th class=\"r{}\">{}</th>", r, esc(grade.runs[r].label));
    html += "</tr></thead>\n<tbody>\n";
    for (std::size_t c = 0; c < grade.cases.size(); ++c) {
        // The id is the target of the "back to the case" links in messages().
        html += fmt::format("<tr class=\"case\" id=\"c{}\"><th>{}</th>", c, esc(grade.cases[c]));
        if (grade.weighted)
            html += fmt::format("<td>{:g}</td>", grade.points[c]);
        for (std::size_t r = 0; r < grade.runs.size(); ++r) {
            const auto& cell = grade.cells[c][r];
            const auto text = esc(cell_text(cell));
            // The times show as a tooltip, which keeps the cell down to the verdict.
            html += fmt::format("<td class=\"r{} {}\" title=\"build {:.3f} s, run {:.3f} s\">", r,
                                cell_class(cell), cell.build_s, cell.wall_s);
            html += has_message(cell)
                        ? fmt::format("<a href=\"#{}\">{}</a>", message_id(r, c), text)
                        : text;
            html += "</td>";
        }
        html += "</tr>\n";
    }
    // This row lacks the class "case", so the filter on verdicts never hides it.
    html += "<tr class=\"score\"><th>score</th>";
    if (grade.weighted)
        html += "<td></td>";
    // Passed counts only, even when weighted; the runs table has the points.
    for (std::size_t r = 0; r < grade.runs.size(); ++r)
        html +=
            fmt::format("<td class=\"r{}\">{}</td>", r, esc(score_text(grade.scores[r], false)));
    return html + "</tr>\n</tbody></table></div></section>\n";
}

// Articles are grouped by case and then by run, so the messages of different runs on one case
// stand together.
std::string messages(const Grade& grade)
{
    std::string html;
    for (std::size_t c = 0; c < grade.cases.size(); ++c) {
        for (std::size_t r = 0; r < grade.runs.size(); ++r) {
            const auto& cell = grade.cells[c][r];
            if (!has_message(cell))
                continue;
            html += fmt::format("<article class=\"message r{} {}\" id=\"{}\"><h3>{}: {}: {}</h3>"
                                "<pre>{}</pre><a href=\"#c{}\">back to the case</a></article>\n",
                                r, cell_class(cell), message_id(r, c), esc(grade.runs[r].label),
                                esc(grade.cases[c]), esc(cell_text(cell)), esc(cell.message), c);
        }
    }
    // Without messages the section is left out, heading and all.
    if (html.empty())
        return "";
    return "<section id=\"messages\"><h2>Messages</h2>\n" + html + "</section>\n";
}

std::string milliseconds(double us)
{
    // The time comes in microseconds: 1500 gives "1.500 ms".
    return fmt::format("{:.3f} ms", us / 1000);
}

// The time of a wrong or killed program says nothing about its speed.
bool timed(const CaseResult& cell)
{
    // Asking for more than 0 rules out a missing total as well as a zero one. It also means
    // `longest` in timer_chart is above 0 once any case is timed.
    return cell.verdict == Verdict::passed && cell.report_us.value_or(0) > 0;
}

// One group of bars per case that passed with a timer total in some run, a
// bar per such run, on a linear scale from 0.
std::string timer_chart(const Grade& grade)
{
    std::vector<std::size_t> timed_cases;
    double longest = 0;
    // A first pass picks the cases to draw and finds the longest time, which must be known before
    // any bar can be scaled.
    for (std::size_t c = 0; c < grade.cases.size(); ++c) {
        bool any = false;
        for (const auto& cell : grade.cells[c])
            if (timed(cell)) {
                any = true;
                longest = std::max(longest, static_cast<double>(*cell.report_us));
            }
        if (any)
            timed_cases.push_back(c);
    }
    if (timed_cases.empty())
        return "";
    // Sizes in SVG units. With 2 runs and 3 timed cases a group is 14 * 2 + 10 = 38 high and the
    // chart 38 * 3 + 10 = 124; the width is always 220 + 600 + 200 = 1020.
    const double bar = 14, gap = 10, label_width = 220, plot_width = 600, value_width = 200;
    const double group = bar * static_cast<double>(grade.runs.size()) + gap;
    const double height = group * static_cast<double>(timed_cases.size()) + gap;
    std::string svg =
        fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" "
                    "viewBox=\"0 0 {0} {1}\" role=\"img\" aria-label=\"timer totals\" "
                    "font-size=\"12\">\n",
                    label_width + plot_width + value_width, height);
    for (std::size_t i = 0; i < timed_cases.size(); ++i) {
        const auto c = timed_cases[i];
        const double top = gap + group * static_cast<double>(i);
        // The name ends 8 units left of the bars and is centred on its group without the gap: for
        // a group of 38 that is 14 below its top.
        svg += fmt::format(
            "<text x=\"{}\" y=\"{}\" text-anchor=\"end\" dominant-baseline=\"middle\">{}</text>\n",
            label_width - 8, top + (group - gap) / 2, esc(grade.cases[c]));
        for (std::size_t r = 0; r < grade.runs.size(); ++r) {
            const auto& cell = grade.cells[c][r];
            if (!timed(cell))
                continue;
            const double us = static_cast<double>(*cell.report_us);
            // With a longest time of 2000, a time of 500 gives 600 * 500 / 2000 = 150. The minimum
            // of 1 keeps a very short time visible.
            const double width = std::max(1.0, plot_width * us / longest);
            // The place depends on the run's index, not on the bars drawn so far, so a run without
            // a time leaves a gap and each run keeps its place in every group.
            const double y = top + bar * static_cast<double>(r);
            svg += fmt::format(
                "<g class=\"r{0}\"><rect x=\"{1}\" y=\"{2}\" width=\"{3:.1f}\" height=\"{4}\" "
                "fill=\"{5}\"><title>{6}: {7}</title></rect>"
                "<text x=\"{8:.1f}\" y=\"{9}\" dominant-baseline=\"middle\">{6}: {7}</text></g>\n",
                r, label_width, y, width, bar - 2, run_colour(r), esc(grade.runs[r].label),
                milliseconds(us), label_width + width + 4, y + (bar - 2) / 2);
        }
    }
    svg += "</svg>\n";
    return "<section id=\"timers\"><h2>Timer totals</h2>\n<p>The timer report's TOTAL of each timed case, "
           "one bar per run in the colour of its row above.</p>\n<div class=\"scroll\">" +
           svg + "</div></section>\n";
}

} // namespace

std::string report_html(const Grade& grade)
{
    const auto legend = verdict_kinds();
    std::string labels;
    for (const auto& run : grade.runs)
        labels += (labels.empty() ? "" : ", ") + run.label;
    // Well-formed XML too, so that any XML reader can take it apart.
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"/>\n"
                       "<meta name=\"viewport\" content=\"width=device-width\"/>\n";
    // The labels are joined raw and escaped once here; escaping them earlier as well would show
    // the entities in the title.
    html += "<title>vxcheck report: " + esc(labels) + "</title>\n<style>\n" + style(grade, legend) +
            "</style></head>\n<body>\n<h1>vxcheck report</h1>\n";
    // Must come before the main element and beside it, or none of the filter's sibling selectors
    // would match.
    html += toggles(grade, legend);
    html += "<main>\n" + runs_table(grade) + filter(grade, legend) + matrix(grade) +
            legend_list(legend) + messages(grade) + timer_chart(grade) +
            "</main>\n</body></html>\n";
    return html;
}

} // namespace vxcheck
