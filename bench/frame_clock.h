#pragma once

#include <QElapsedTimer>
#include <ctime>

// Times a piece of UI-thread work twice: by the wall clock, and by the CPU time the
// calling thread itself used. On a loaded machine the wall clock also counts the time
// the thread waited for a core; the thread's own CPU time is what the work cost.
class FrameClock {
public:
    FrameClock()
    {
        m_wall.start();
        m_cpuStart = threadCpuNs();
    }
    double wallMs() const { return double(m_wall.nsecsElapsed()) / 1e6; }
    double cpuMs() const { return double(threadCpuNs() - m_cpuStart) / 1e6; }

private:
    static long long threadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return now.tv_sec * 1000000000LL + now.tv_nsec;
    }
    QElapsedTimer m_wall;
    long long m_cpuStart;
};
