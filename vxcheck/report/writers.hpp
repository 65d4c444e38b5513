// The forms of a grade report: each takes the matrix and gives the file's
// text.
#ifndef VXCHECK_REPORT_WRITERS_HPP
#define VXCHECK_REPORT_WRITERS_HPP

#include <string>

#include "grade.hpp"

namespace vxcheck {

std::string report_text(const Grade& grade);     // aligned columns, for a terminal
std::string report_markdown(const Grade& grade); // tables of runs and of cases
std::string report_csv(const Grade& grade);      // RFC 4180: one row per case, a score row
std::string report_json(const Grade& grade);     // for scripts
// One self-contained page: styles inline, nothing fetched, usable without
// script.
std::string report_html(const Grade& grade);

} // namespace vxcheck

#endif
