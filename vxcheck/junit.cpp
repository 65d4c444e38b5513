#include "junit.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace vxcheck {

std::string xml_escape(std::string_view text)
{
    std::string out;
    for (char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (c < 0x20 && c != '\n' && c != '\t')
                out += fmt::format("\\x{:02x}", c);
            else
                out += static_cast<char>(c);
        }
    }
    return out;
}

std::string results_to_junit(const RunResults& results)
{
    // Runs of several compilers or students side by side on one dashboard
    // keep their suites apart by the label.
    const auto suite_name = xml_escape(results.name ? fmt::format("vxcheck.{}.{}", *results.name, results.target)
                                                    : "vxcheck." + results.target);
    const auto failures = std::count_if(results.cases.begin(), results.cases.end(),
                                        [](const CaseResult& c) { return is_failure(c.verdict); });
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += fmt::format("<testsuites tests=\"{}\" failures=\"{}\" time=\"{:.3f}\">\n",
                       results.cases.size(), failures, results.wall_s);
    xml += fmt::format("  <testsuite name=\"{}\" tests=\"{}\" failures=\"{}\" time=\"{:.3f}\" "
                       "timestamp=\"{}\">\n",
                       suite_name, results.cases.size(), failures, results.wall_s,
                       xml_escape(results.started));
    for (const auto& c : results.cases) {
        xml += fmt::format("    <testcase classname=\"{}\" name=\"{}\" time=\"{:.6f}\"", suite_name,
                           xml_escape(c.name), c.wall_s);
        if (!is_failure(c.verdict)) {
            xml += "/>\n";
            continue;
        }
        const auto first_line = c.message.substr(0, c.message.find('\n'));
        xml += fmt::format(">\n      <failure type=\"{}\" message=\"{}\">{}</failure>\n    </testcase>\n",
                           verdict_name(c.verdict), xml_escape(first_line), xml_escape(c.message));
    }
    xml += "  </testsuite>\n</testsuites>\n";
    return xml;
}

} // namespace vxcheck
