/*
 * Records SIGINT and SIGTERM in a flag and passes the signal on to the handler that was installed
 * before, if there was one.
 */
#include "platform/StopSignals.h"

#include <csignal>

namespace platform {

namespace {

volatile std::sig_atomic_t signalled = 0;
struct sigaction previous[2];

void onStopSignal(int number) {
  signalled = 1;
  const struct sigaction& before = previous[number == SIGINT ? 0 : 1];
  // A previous default action isn't carried out, so the process goes on until something polls the
  // flag.
  if (before.sa_flags & SA_SIGINFO)
    before.sa_sigaction(number, nullptr, nullptr);
  else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN)
    before.sa_handler(number);
}

}  // namespace

void catchStopSignals() {
  struct sigaction action = {};
  action.sa_handler = &onStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous[0]);
  sigaction(SIGTERM, &action, &previous[1]);
}

bool stopSignalled() { return signalled != 0; }

}  // namespace platform
