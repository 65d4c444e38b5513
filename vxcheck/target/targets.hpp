// The targets a suite can run on, keyed by the Debian architecture name.
#ifndef VXCHECK_TARGETS_HPP
#define VXCHECK_TARGETS_HPP

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vxcheck {

struct Target {
    std::string arch;      // the Debian architecture, e.g. riscv64
    std::string multiarch; // e.g. riscv64-linux-gnu: the library folder lib/<multiarch>
    std::string gnu_type;  // the compilers' prefix, and /usr/<gnu type> of the cross libraries
    std::string gnu_cpu;
    std::string qemu;               // the user-mode emulator's program name, or native_column
    std::vector<std::string> flags; // compiler flags every program of the target needs
};

// The emulator column of a target that the host's kernel runs itself.
inline constexpr std::string_view native_column = "native";

// The build's table of the list of targets.
const std::vector<Target>& known_targets();

std::optional<Target> find_target(std::string_view arch);

// The architecture vxcheck itself was built for.
std::string_view host_arch();

// The host runs its own architecture, and those whose line says "native".
bool runs_natively(const Target& target, std::string_view host);

// "amd64, arm64, ...": the keys, for a message.
std::string target_names();

} // namespace vxcheck

#endif
