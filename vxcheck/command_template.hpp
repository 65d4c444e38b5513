// A user's compile command, split into words by vxcheck itself and started
// without a shell, so that no file name can inject a command.
#ifndef VXCHECK_COMMAND_TEMPLATE_HPP
#define VXCHECK_COMMAND_TEMPLATE_HPP

#include <map>
#include <string>
#include <vector>

namespace vxcheck {

// Words split at unquoted blanks, as a shell splits them: '...' and "..."
// group; outside quotes a backslash takes the next byte as it is; inside
// double quotes it does so only before " \ $ and `, and is an ordinary
// byte before any other; inside single quotes it is always ordinary; a
// backslash before a newline joins the lines.  Throws std::invalid_argument
// on an unterminated quote.
std::vector<std::string> split_words(const std::string& text);

// Each {name} in each word replaced by its value; a substituted value
// stays inside its word, whatever it contains.  Throws
// std::invalid_argument on an unknown placeholder.
std::vector<std::string> substitute(const std::vector<std::string>& words,
                                    const std::map<std::string, std::string>& values);

} // namespace vxcheck

#endif
