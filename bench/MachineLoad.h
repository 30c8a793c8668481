#pragma once
// The machine's load as the summaries quote it: figures under a load near the
// number of cores are noise, and a run pinned with taskset says so; and the
// CPU time a thread had, to tell its own stalls from the machine's.
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <string>

namespace korzbench
{

// A line of /proc/PID/status in kB ("VmRSS"); -1 when not found.
inline long statusKb(pid_t pid, const char *name)
{
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", int(pid));
    FILE *f = fopen(path, "r");
    long kb = -1;
    const size_t n = strlen(name);
    while (f && fgets(line, sizeof line, f))
        if (strncmp(line, name, n) == 0 && line[n] == ':')
            kb = atol(line + n + 1);
    if (f)
        fclose(f);
    return kb;
}

// The load averages of 1, 5 and 15 minutes ("?" when unknown).
inline std::string loadAverage()
{
    FILE *f = fopen("/proc/loadavg", "r");
    double a = 0, b = 0, c = 0;
    const bool read = f && fscanf(f, "%lf %lf %lf", &a, &b, &c) == 3;
    if (f)
        fclose(f);
    if (!read)
        return "?";
    char text[64];
    snprintf(text, sizeof text, "%.2f %.2f %.2f", a, b, c);
    return text;
}

// "load average 3.10 2.90 2.80, 8 cores, the run on 4 of them"
inline std::string machineLoad()
{
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    cpu_set_t set;
    CPU_ZERO(&set);
    const int allowed = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : int(cores);
    std::string text = "load average " + loadAverage() + ", " + std::to_string(cores) + " cores";
    if (allowed < cores)
        text += ", the run on " + std::to_string(allowed) + " of them";
    return text;
}

// The calling thread's CPU time in nanoseconds. A stall much longer than the
// CPU time spent in it was the machine's (the thread waited for a core), not
// the code's: the summaries give both.
inline long long threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

} // namespace korzbench
