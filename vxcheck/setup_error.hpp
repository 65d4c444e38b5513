// A run that cannot start: a missing compiler, emulator or library, or a
// bad option.  Its message is the one line vxcheck prints.
#ifndef VXCHECK_SETUP_ERROR_HPP
#define VXCHECK_SETUP_ERROR_HPP

#include <stdexcept>

namespace vxcheck {

class SetupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace vxcheck

#endif
