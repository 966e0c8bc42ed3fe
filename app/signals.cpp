// Termination signals: each one is noted (a flag and a byte in a pipe), then passed to the
// handler SDL installed, which asks the frame loop to quit as a window close does.
#include "app/signals.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

volatile sig_atomic_t SYS_STOPSIGNAL = 0;
int SYS_STOPFD = -1;

namespace {

constexpr int SYS_STOPS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int SYS_NSIG = 65;

// The actions found before ours, per signal; ours, to put back after SDL's handler has
// reinstalled itself.
struct sigaction SYS_BEFORE[SYS_NSIG];
struct sigaction SYS_OURS;
bool SYS_CAUGHT[SYS_NSIG] = {};
int SYS_WAKEFD = -1;

bool SYS_ISFUNCTION(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler != SIG_DFL &&
           action.sa_handler != SIG_IGN;
}

void SYS_ONSTOP(int sig) {
    const int saved = errno;
    SYS_STOPSIGNAL = sig;
    if (SYS_WAKEFD >= 0) {
        const char byte = 1;
        ssize_t ignored = write(SYS_WAKEFD, &byte, 1); // a full pipe is already awake
        (void)ignored;
    }
    // SIGHUP goes on as SIGTERM: SDL turns only SIGINT and SIGTERM into a quit request.
    const int as = sig == SIGHUP ? SIGTERM : sig;
    if (SYS_CAUGHT[as] && SYS_ISFUNCTION(SYS_BEFORE[as])) {
        SYS_BEFORE[as].sa_handler(as);
        // SDL's handler installs itself again; ours goes back on top.
        sigaction(as, &SYS_OURS, nullptr);
    } else {
        // Nobody turns it into a quit request: it ends the program as it would without us.
        signal(sig, SIG_DFL);
        raise(sig);
    }
    errno = saved;
}

} // namespace

void SYS_CATCHSTOPS() {
    int wake[2];
    if (SYS_WAKEFD < 0 && pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
        SYS_STOPFD = wake[0];
        SYS_WAKEFD = wake[1];
    }
    SYS_OURS = {};
    SYS_OURS.sa_handler = SYS_ONSTOP;
    sigemptyset(&SYS_OURS.sa_mask);
    for (int sig : SYS_STOPS) sigaddset(&SYS_OURS.sa_mask, sig);
    // No SA_RESTART: a blocked write returns, so the console can give up on it.
    SYS_OURS.sa_flags = 0;
    for (int sig : SYS_STOPS) {
        if (SYS_CAUGHT[sig] || sigaction(sig, nullptr, &SYS_BEFORE[sig]) != 0) continue;
        if (SYS_BEFORE[sig].sa_handler == SIG_IGN) continue;
        SYS_CAUGHT[sig] = sigaction(sig, &SYS_OURS, nullptr) == 0;
    }
}

void SYS_RELEASESTOPS() {
    for (int sig : SYS_STOPS) {
        if (!SYS_CAUGHT[sig]) continue;
        sigaction(sig, &SYS_BEFORE[sig], nullptr);
        SYS_CAUGHT[sig] = false;
    }
}
