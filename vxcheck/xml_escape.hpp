// Text for XML and HTML documents: JUnit results, pictures and pages.
#ifndef VXCHECK_XML_ESCAPE_HPP
#define VXCHECK_XML_ESCAPE_HPP

#include <string>
#include <string_view>

namespace vxcheck {

// Text fit for XML 1.0: markup characters as entities, and bytes XML
// cannot hold at all (most control bytes, bytes that are not UTF-8) as \xNN.
std::string xml_escape(std::string_view text);

} // namespace vxcheck

#endif
