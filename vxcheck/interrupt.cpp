#include "interrupt.hpp"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <thread>

#include "process_runner.hpp"

namespace vxcheck {

namespace {

// Set before the running groups are killed, so that a case that ends
// because it was killed is known not to have finished.
std::atomic<int> signal_taken{0};

} // namespace

int interrupting_signal()
{
    return signal_taken.load();
}

void stop_cases_on_interrupt()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        int signal = 0;
        ::sigwait(&signals, &signal);
        signal_taken.store(signal);
        kill_running_groups();
        // A user who asks twice wants no results.
        ::sigwait(&signals, &signal);
        std::_Exit(128 + signal);
    }).detach();
}

} // namespace vxcheck
