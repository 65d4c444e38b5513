// The results as TAP version 13, written as cases finish: one test point
// per case and target, the verdict's message as YAML diagnostics.
#ifndef VXCHECK_TAP_HPP
#define VXCHECK_TAP_HPP

#include <ostream>

#include "listener.hpp"

namespace vxcheck {

// The test point of one result, numbered, with its diagnostics.
std::string tap_point(std::size_t number, const CaseResult& result, bool with_target);

class TapWriter : public RunListener {
public:
    explicit TapWriter(std::ostream& out) : out_(out) {}
    // Writes the header and the plan of `total` points.
    void begin(std::size_t total, bool several_targets) override;
    void started(const std::string&, const std::string&, double) override {}
    void finished(const CaseResult& result, double elapsed_s) override;
    void tick(double) override {}
    void end() override;

private:
    std::ostream& out_;
    bool with_targets_ = false;
    std::size_t done_ = 0;
};

} // namespace vxcheck

#endif
