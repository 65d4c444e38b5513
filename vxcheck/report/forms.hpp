// The files a grade report can be written as: one row per form, its
// option, its help and its writer.
#ifndef VXCHECK_REPORT_FORMS_HPP
#define VXCHECK_REPORT_FORMS_HPP

#include <span>
#include <string>
#include <string_view>

#include "grade.hpp"

namespace vxcheck {

struct ReportForm {
    std::string_view option; // "--html"
    std::string_view help;
    std::string (*write)(const Grade& grade);
};

std::span<const ReportForm> report_forms();

} // namespace vxcheck

#endif
