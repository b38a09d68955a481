#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Time.h"

namespace engine {

class Behaviour;

// Runs the timed routines of a world. Each routine belongs to a behaviour and ends with it.
class Scheduler {
public:
    explicit Scheduler(const Time& time) : time_(time) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the routine at once up to its first wait. A routine that ends before any wait leaves
    // nothing behind.
    RoutineHandle Start(Behaviour& owner, Routine routine, std::string name = {});
    void Stop(RoutineHandle handle);
    void StopAll(const Behaviour& owner);
    void StopNamed(const Behaviour& owner, std::string_view name);
    bool IsRunning(RoutineHandle handle) const;
    bool IsRunningNamed(const Behaviour& owner, std::string_view name) const;
    size_t size() const { return entries_.size(); }

    // Resumes every routine whose wait is over; routines started meanwhile wait for the next
    // frame.
    void Resume();

private:
    struct Entry {
        Routine::Handle handle;
        const Behaviour* owner;
        Ref<Behaviour> ownerRef;
        uint64_t id;
        std::string name;
        double wakeAt = 0.0;
        int64_t suspendedFrame = 0;
        bool realTime = false;
        bool running = false;
        bool finished = false;
    };

    void Run(Entry& entry);
    bool Due(const Entry& entry) const;
    void Finish(Entry& entry);
    void Compact();

    const Time& time_;
    std::vector<std::unique_ptr<Entry>> entries_;
    uint64_t nextId_ = 1;
    int resumeDepth_ = 0;
};

}  // namespace engine
