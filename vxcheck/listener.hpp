// What a run tells those who follow it: how many cases it has, each
// case's start and end, and the clock while cases run.  The run calls one
// listener at a time.
#ifndef VXCHECK_LISTENER_HPP
#define VXCHECK_LISTENER_HPP

#include <cstddef>
#include <string>

#include "results.hpp"

namespace vxcheck {

class RunListener {
public:
    virtual ~RunListener() = default;
    // Before any case: how many the run has, and whether on several targets.
    virtual void begin(std::size_t total, bool several_targets) = 0;
    virtual void started(const std::string& name, const std::string& target, double elapsed_s) = 0;
    // Every case ends here once, those the run did not start too.
    virtual void finished(const CaseResult& result, double elapsed_s) = 0;
    virtual void tick(double elapsed_s) = 0;
    virtual void end() = 0;
};

} // namespace vxcheck

#endif
