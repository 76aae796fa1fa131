#pragma once

#include <QElapsedTimer>
#include <QStringList>

#include <vector>

// What the viewer's benchmarks share: wall-clock and CPU time of a step,
// medians, and the process's memory figures.
namespace Measure {

struct Timing
{
    double wall = 0;   // seconds
    double cpu = 0;    // seconds of this process's CPU time
};

// Starts when constructed.
class Stopwatch
{
public:
    Stopwatch();
    Timing elapsed() const;

private:
    QElapsedTimer m_timer;
    double m_cpuStart;
};

// Several measurements of one step.
struct Series
{
    std::vector<double> wall;
    std::vector<double> cpu;

    void add(const Timing &timing)
    {
        wall.push_back(timing.wall);
        cpu.push_back(timing.cpu);
    }
};

// Processor time of the calling thread, seconds.
double threadCpuSeconds();

// Precondition: values is not empty.
double median(std::vector<double> values);

// A line of /proc/self/status in bytes, such as "VmRSS:" (resident) or
// "VmHWM:" (peak resident); 0 where there is none.
long long statusValue(const char *key);

// Takes "--runs N" out of arguments and returns N, or defaultRuns where
// the option is not given.
int takeRuns(QStringList &arguments, int defaultRuns);

}
