#include "interrupt.hpp"

#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <thread>

#include "process_runner.hpp"

namespace vxcheck {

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
        kill_running_groups();
        std::_Exit(128 + signal);
    }).detach();
}

} // namespace vxcheck
