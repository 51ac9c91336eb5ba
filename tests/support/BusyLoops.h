#pragma once
// A busy machine for the tests that must hold on one: loops that never sleep, in processes of their
// own, and the cores this process may run on.

#include <QProcess>
#include <QString>

#include <memory>
#include <sched.h>
#include <string>
#include <vector>

namespace testsupport {

// The cores this process may run on, in order; the first `most` of them.
inline std::vector<int> AllowedCores(std::size_t most = CPU_SETSIZE) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        for (int c = 0; c < CPU_SETSIZE && cores.size() < most; ++c) {
            if (CPU_ISSET(c, &allowed)) {
                cores.push_back(c);
            }
        }
    }
    return cores;
}

// The cores as taskset takes them: "0,1".
inline std::string CoreList(const std::vector<int>& cores) {
    std::string list;
    for (const int c : cores) {
        list += (list.empty() ? "" : ",") + std::to_string(c);
    }
    return list;
}

// `count` loops that never sleep, on the given cores (wherever the system puts them when none are
// given), ended with the object. Each ends by itself after `boundSeconds`, should a test end
// without its clean-up.
class BusyLoops {
public:
    explicit BusyLoops(int count, const std::vector<int>& cores = {}, int boundSeconds = 300) {
        const QString loop = QString("while [ $SECONDS -lt %1 ]; do :; done").arg(boundSeconds);
        for (int i = 0; i < count; ++i) {
            auto p = std::make_unique<QProcess>();
            // Through taskset the loop runs in its own process, so the kill below ends the loop itself.
            if (cores.empty()) {
                p->start("bash", {"-c", loop});
            } else {
                p->start("taskset", {"-c", QString::fromStdString(CoreList(cores)), "bash", "-c", loop});
            }
            p->waitForStarted(3000);
            loops_.push_back(std::move(p));
        }
    }
    ~BusyLoops() {
        for (auto& p : loops_) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

private:
    std::vector<std::unique_ptr<QProcess>> loops_;
};

} // namespace testsupport
