/*
 * Keeps the constant table that ties each report option to its help and writer; the span handed
 * out stays valid for the whole program.
 */
#include "forms.hpp"

#include <array>

#include "writers.hpp"

namespace vxcheck {

namespace {

constexpr std::array<ReportForm, 4> forms{{
    {"--markdown", "Write the report as Markdown tables into this file", report_markdown},
    {"--csv", "Write the matrix as CSV into this file", report_csv},
    {"--html", "Write the report as one self-contained HTML page into this file", report_html},
    {"--json", "Write the report as JSON into this file, for scripts", report_json},
}};

} // namespace

std::span<const ReportForm> report_forms()
{
    return forms;
}

} // namespace vxcheck
