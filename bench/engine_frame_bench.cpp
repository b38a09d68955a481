// One engine frame of road traffic against the same traffic done by hand over packed arrays, and
// the heap traffic of the engine frame once it has settled.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>
#include <numeric>
#include <vector>

#include "bench/support/CountingAllocator.h"
#include "engine/Physics.h"
#include "engine/World.h"

namespace {

// ---- The traffic ----

constexpr int kCars = 250;
constexpr int kLanes = 6;
constexpr float kLaneWidth = 3.5f;
// A car that falls this far behind the player comes back a road length further on.
constexpr float kNearZ = -50.0f;
constexpr float kRoadLength = 300.0f;
constexpr float kMinSpeed = 10.0f;
constexpr float kMaxSpeed = 30.0f;
constexpr int kCounterEvery = 8;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 120;
const engine::Vec3 kCarSize{2.0f, 1.0f, 4.0f};
const engine::Vec3 kCarCenter{0.0f, 0.5f, 0.0f};

struct Car {
    float x, z, speed;
    bool counted;
};

// Both sides get the same cars. Random z (rather than creation order) keeps the cost steady from
// frame to frame: the cars pass through each other, so any initial order is soon lost anyway.
// A fixed generator rather than <random>, whose distributions differ between libraries.
std::vector<Car> MakeTraffic() {
    uint32_t seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) * (1.0f / 16777216.0f);
    };
    std::vector<Car> cars;
    for (int i = 0; i < kCars; ++i) {
        const float x = (static_cast<float>(i % kLanes) - 0.5f * (kLanes - 1)) * kLaneWidth;
        const float z = kNearZ + next() * kRoadLength;
        const float speed = kMinSpeed + next() * (kMaxSpeed - kMinSpeed);
        cars.push_back({x, z, speed, i % kCounterEvery == 0});
    }
    return cars;
}

// ---- Engine side ----

class Mover final : public engine::Behaviour {
public:
    explicit Mover(float speed) : speed_(speed) {}

    void Update() override {
        engine::Object& o = object();
        engine::Vec3 p = o.localPosition();
        p.z -= speed_ * world().time().deltaTime;
        if (p.z < kNearZ) {
            p.z += kRoadLength;
        }
        o.SetLocalPosition(p);
    }

private:
    float speed_;
};

class ContactCounter final : public engine::Behaviour {
public:
    explicit ContactCounter(int64_t& count) : count_(&count) {}
    void OnTriggerEnter(engine::BoxCollider& /*other*/) override { ++*count_; }

private:
    int64_t* count_;
};

struct EngineTraffic {
    engine::World world;
    int64_t contacts = 0;

    EngineTraffic() {
        for (const Car& c : MakeTraffic()) {
            engine::Object* car = world.CreateObject("Car");
            car->SetLocalPosition({c.x, 0.0f, c.z});
            auto* box = car->Add<engine::BoxCollider>();
            box->SetSize(kCarSize);
            box->SetCenter(kCarCenter);
            car->Add<Mover>(c.speed);
            if (c.counted) {
                car->Add<ContactCounter>(contacts);
            }
        }
        engine::Object* player = world.CreateObject("Player");
        auto* box = player->Add<engine::BoxCollider>();
        box->SetSize(kCarSize);
        box->SetCenter(kCarCenter);
        player->Add<ContactCounter>(contacts);
    }

    void Step() { world.Step(kDt); }
    void WarmUp() {
        for (int i = 0; i < kWarmUpFrames; ++i) {
            Step();
        }
    }
};

// ---- By hand ----

// Struct of arrays; the player is the last entry and never moves. The volumes stay in last
// frame's z order, so the insertion sort only has the few swaps of cars that passed each other.
class RawTraffic {
public:
    RawTraffic() {
        for (const Car& c : MakeTraffic()) {
            Push(c.x, c.z, c.speed, c.counted);
        }
        Push(0.0f, 0.0f, 0.0f, true);
        const size_t n = x_.size();
        minX_.resize(n), maxX_.resize(n), minY_.resize(n), maxY_.resize(n);
        minZ_.resize(n), maxZ_.resize(n);
        order_.resize(n);
        std::iota(order_.begin(), order_.end(), 0u);
    }

    int64_t contacts() const { return contacts_; }
    size_t overlaps() const { return previous_.size(); }

    void Step(float dt) {
        for (size_t i = 0; i < kCars; ++i) {
            float z = z_[i] - speed_[i] * dt;
            if (z < kNearZ) {
                z += kRoadLength;
            }
            z_[i] = z;
        }
        const size_t n = x_.size();
        for (size_t i = 0; i < n; ++i) {
            minX_[i] = x_[i] + cx_[i] - hx_[i];
            maxX_[i] = x_[i] + cx_[i] + hx_[i];
            minY_[i] = y_[i] + cy_[i] - hy_[i];
            maxY_[i] = y_[i] + cy_[i] + hy_[i];
            minZ_[i] = z_[i] + cz_[i] - hz_[i];
            maxZ_[i] = z_[i] + cz_[i] + hz_[i];
        }
        for (size_t i = 1; i < n; ++i) {
            const uint32_t e = order_[i];
            const float key = minZ_[e];
            size_t j = i;
            while (j > 0 && minZ_[order_[j - 1]] > key) {
                order_[j] = order_[j - 1];
                --j;
            }
            order_[j] = e;
        }
        pairs_.clear();
        for (size_t i = 0; i < n; ++i) {
            const uint32_t a = order_[i];
            for (size_t j = i + 1; j < n && minZ_[order_[j]] <= maxZ_[a]; ++j) {
                const uint32_t b = order_[j];
                if (minX_[a] <= maxX_[b] && maxX_[a] >= minX_[b] && minY_[a] <= maxY_[b] &&
                    maxY_[a] >= minY_[b] && minZ_[a] <= maxZ_[b] && maxZ_[a] >= minZ_[b]) {
                    pairs_.push_back(a < b ? (a << 16 | b) : (b << 16 | a));
                }
            }
        }
        std::sort(pairs_.begin(), pairs_.end());
        fresh_.clear();
        std::set_difference(pairs_.begin(), pairs_.end(), previous_.begin(), previous_.end(),
                            std::back_inserter(fresh_));
        std::swap(previous_, pairs_);
        for (uint32_t p : fresh_) {
            contacts_ += counted_[p >> 16] + counted_[p & 0xffffu];
        }
    }

private:
    void Push(float x, float z, float speed, bool counted) {
        x_.push_back(x), y_.push_back(0.0f), z_.push_back(z), speed_.push_back(speed);
        hx_.push_back(0.5f * kCarSize.x), hy_.push_back(0.5f * kCarSize.y);
        hz_.push_back(0.5f * kCarSize.z);
        cx_.push_back(kCarCenter.x), cy_.push_back(kCarCenter.y), cz_.push_back(kCarCenter.z);
        counted_.push_back(counted ? 1 : 0);
    }

    std::vector<float> x_, y_, z_, speed_, hx_, hy_, hz_, cx_, cy_, cz_;
    std::vector<float> minX_, maxX_, minY_, maxY_, minZ_, maxZ_;
    std::vector<uint8_t> counted_;
    std::vector<uint32_t> order_;
    std::vector<uint32_t> pairs_, previous_, fresh_;  // (lower index << 16) | higher index
    int64_t contacts_ = 0;
};

// A baseline that found other contacts would not be doing the same work.
bool SameContacts() {
    EngineTraffic engineSide;
    RawTraffic raw;
    for (int i = 0; i < 2000; ++i) {
        engineSide.Step();
        raw.Step(kDt);
    }
    if (engineSide.contacts != raw.contacts()) {
        std::fprintf(stderr, "contacts differ over 2000 frames: engine %lld, by hand %lld\n",
                     static_cast<long long>(engineSide.contacts),
                     static_cast<long long>(raw.contacts()));
        return false;
    }
    return true;
}

// ---- Benchmarks ----

void BM_EngineFrame(benchmark::State& state) {
    EngineTraffic traffic;
    traffic.WarmUp();
    const int64_t before = traffic.contacts;
    for (auto _ : state) {
        traffic.Step();
    }
    state.counters["contacts_per_frame"] = benchmark::Counter(
        static_cast<double>(traffic.contacts - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EngineFrame);

void BM_RawPackedArrays(benchmark::State& state) {
    RawTraffic traffic;
    for (int i = 0; i < kWarmUpFrames; ++i) {
        traffic.Step(kDt);
    }
    const int64_t before = traffic.contacts();
    double overlaps = 0.0;
    for (auto _ : state) {
        traffic.Step(kDt);
        benchmark::DoNotOptimize(traffic);
        benchmark::ClobberMemory();
        overlaps += static_cast<double>(traffic.overlaps());
    }
    state.counters["contacts_per_frame"] = benchmark::Counter(
        static_cast<double>(traffic.contacts() - before), benchmark::Counter::kAvgIterations);
    // How crowded the road is: the pairs held each frame, which both sides find and sort.
    state.counters["overlaps_per_frame"] =
        benchmark::Counter(overlaps, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RawPackedArrays);

// Each iteration is 1,000 engine frames; only the frames themselves are counted, not the
// benchmark's own bookkeeping.
void BM_EngineAllocations(benchmark::State& state) {
    EngineTraffic traffic;
    traffic.WarmUp();
    uint64_t allocations = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        const uint64_t allocationsBefore = bench::Allocations().count;
        const uint64_t bytesBefore = bench::Allocations().bytes;
        for (int i = 0; i < 1000; ++i) {
            traffic.Step();
        }
        allocations += bench::Allocations().count - allocationsBefore;
        bytes += bench::Allocations().bytes - bytesBefore;
    }
    state.counters["allocs_per_1000_frames"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["bytes_per_1000_frames"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EngineAllocations)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (!SameContacts()) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
