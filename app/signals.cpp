// Termination signals: noted (a flag and a byte in a pipe), then passed to SDL's handler,
// which asks the frame loop to quit. Fatal signals: the main screen back, then the default.
#include "app/signals.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

volatile sig_atomic_t SYS_STOPSIGNAL = 0;
int SYS_STOPFD = -1;

namespace {

constexpr int SYS_STOPS[] = {SIGINT, SIGTERM, SIGHUP};

// The actions found before ours, per signal; ours, to put back after SDL's handler has
// reinstalled itself.
struct sigaction SYS_BEFORE[SYS_NSIG];
struct sigaction SYS_OURS;
bool SYS_CAUGHT[SYS_NSIG] = {};
int SYS_WAKEFD = -1;

void SYS_NORESTORE() {}

// What puts the terminal back, for the handlers; set before any handler is installed.
SYS_RESTOREFN SYS_RESTORE = SYS_NORESTORE;

void SYS_SETRESTORE(SYS_RESTOREFN restore) {
    SYS_RESTORE = restore != nullptr ? restore : SYS_NORESTORE;
}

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
        // Nobody turns it into a quit request (SDL_NO_SIGNAL_HANDLERS=1): it ends the program
        // as it would without us, on the terminal's main screen.
        SYS_RESTORE();
        SYS_SETACTION(sig, SIG_DFL, 0);
        raise(sig);
    }
    errno = saved;
}

#if !defined(__EMSCRIPTEN__)

bool SYS_FATALCAUGHT[SYS_NSIG] = {};

// The alternate stack: room for the kernel's signal frame (a few KiB with the widest vector
// registers) and for the restore, which copies what standard error held in 512-byte pieces.
alignas(16) char SYS_ALTSTACK[64 * 1024];

// The terminal back on its main screen, then the signal again under its default action
// (SA_RESETHAND put it back on entry). The signal is blocked while this runs, so it comes
// once the handler returns: a fault then strikes at the faulting instruction, as it would
// have without the handler, and any other signal ends the process there.
void SYS_ONFATAL(int sig) {
    SYS_RESTORE();
    raise(sig);
}

bool SYS_ISDEFAULT(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

// Catches sig if its action is still the default.
void SYS_CATCHFATAL(int sig, const struct sigaction& ours) {
    struct sigaction before {};
    if (SYS_FATALCAUGHT[sig] || sigaction(sig, nullptr, &before) != 0) return;
    if (!SYS_ISDEFAULT(before)) return;
    SYS_FATALCAUGHT[sig] = sigaction(sig, &ours, nullptr) == 0;
}

#endif

} // namespace

bool SYS_SETACTION(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    return sigaction(sig, &action, nullptr) == 0;
}

void SYS_CATCHFATALS(SYS_RESTOREFN restore) {
    SYS_SETRESTORE(restore);
#if !defined(__EMSCRIPTEN__)
    // A stack already set up (a sanitizer sets its own) stays.
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
        stack_t stack{};
        stack.ss_sp = SYS_ALTSTACK;
        stack.ss_size = sizeof SYS_ALTSTACK;
        sigaltstack(&stack, nullptr);
    }
    struct sigaction ours {};
    ours.sa_handler = SYS_ONFATAL;
    // Nothing else is handled meanwhile: the restore runs once, and to its end.
    sigfillset(&ours.sa_mask);
    // SA_RESETHAND: the default action is back on entry, for the signal raised again.
    // SA_ONSTACK: a stack overflow's handler can run. No SA_RESTART: nothing resumes after.
    ours.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (int sig : SYS_FATALS) SYS_CATCHFATAL(sig, ours);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX && sig < SYS_NSIG; ++sig) SYS_CATCHFATAL(sig, ours);
#endif
}

void SYS_RELEASEFATALS() {
#if !defined(__EMSCRIPTEN__)
    for (int sig = 1; sig < SYS_NSIG; ++sig) {
        if (!SYS_FATALCAUGHT[sig]) continue;
        SYS_SETACTION(sig, SIG_DFL, 0);
        SYS_FATALCAUGHT[sig] = false;
    }
#endif
}

void SYS_CATCHSTOPS(SYS_RESTOREFN restore) {
    SYS_SETRESTORE(restore);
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
