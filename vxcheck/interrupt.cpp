#include "interrupt.hpp"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <thread>

#include "process_runner.hpp"

namespace vxcheck {

namespace {

// The signal taken, set before the running groups are killed, so that a run
// that ends because its cases were killed knows why.
std::atomic<int> signal_taken{0};

} // namespace

void end_if_interrupted()
{
    if (const int signal = signal_taken.load())
        std::_Exit(128 + signal);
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
        std::_Exit(128 + signal);
    }).detach();
}

} // namespace vxcheck
