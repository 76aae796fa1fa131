/*
 * Wall-clock and CPU timing, medians and /proc memory figures for the benchmarks. A Stopwatch
 * pairs a QElapsedTimer with the process CPU time read when it is constructed. elapsed() returns
 * both differences without stopping anything, so one Stopwatch can be read several times.
 */
#include "measure.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace Measure {

namespace {

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

Stopwatch::Stopwatch() : m_cpuStart(cpuSeconds())
{
    m_timer.start();
}

Timing Stopwatch::elapsed() const
{
    return {double(m_timer.nsecsElapsed()) / 1e9, cpuSeconds() - m_cpuStart};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // An odd count takes the middle value; an even count averages the two middle values, so {4, 1,
    // 3, 2} sorts to {1, 2, 3, 4} and gives 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

long long statusValue(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // rfind at position 0 matches only lines that begin with key; the kB figure after the key
        // is scaled to bytes.
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(std::strlen(key))) * 1024;
    }
    return 0;
}

int takeRuns(QStringList &arguments, int defaultRuns)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--runs"));
    // A trailing --runs with no value after it stays in arguments, and the default is returned.
    if (at < 0 || at + 1 >= arguments.size())
        return defaultRuns;
    const int runs = arguments.at(at + 1).toInt();
    arguments.remove(at, 2);
    return runs;
}

}
