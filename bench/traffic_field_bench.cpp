// The traffic field of the map under a stress fill: one frame of scrolling and trigger search
// against the same work done by hand over packed arrays, and the heap traffic of that frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "bench/support/CountingAllocator.h"
#include "engine/Content.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "game/GameTypes.h"
#include "run/GameManager.h"
#include "traffic/CarsGenerator.h"
#include "traffic/MatrixCollision.h"
#include "traffic/NPCCar.h"
#include "traffic/Obstacle.h"
#include "traffic/Perk.h"

namespace {

constexpr int kRequestedCars = 240;  // what DumpStart asks for
constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 120;
// The field is put back where it stood after at most this many frames.
constexpr int kMaxWindow = 60;
// Every field is drawn from the same seed, so each benchmark measures the same cars.
constexpr uint64_t kSeed = 20240611;
// Kept between a box and anything whose touch would change the field (metres).
constexpr float kSafety = 0.5f;
constexpr int kAllocationFrames = 1000;

// ---- The engine field ----

// One collider as the measurement sees it: where it starts, how fast it scrolls, and whether a
// new touch would change the field (a trigger that removes or relays, a pick-up that is consumed).
struct Volume {
    engine::BoxCollider* collider;
    engine::Bounds box;
    float speed;  // towards -z, metres a second
    bool fragile;
    int layer;
};

// The map with the stress fill, warmed up. The road keeps scrolling, so the whole field is first
// moved back far enough from the exit and relay triggers for a full window, and every window of
// frames ends by putting each scrolled object back where it stood: no car reaches the exit, no
// block reaches the relay and no pick-up is run over, so the field holds the same objects for as
// long as it is measured. Putting back is a few dozen stores, cheap enough to stay timed.
class TrafficField {
public:
    TrafficField() : world_(POWERLANE_CONTENT_DIR, POWERLANE_GENERATED_DIR) {
        powerlane::RegisterGameTypes();
        engine::Random::Seed(kSeed);
        // The stress map's blocks are long enough to hold the stress fill; the shipped maps' are
        // not, and the fill stops at their level's count and free cells.
        world_.LoadSceneNow(world_.content().SceneFile("Scenes/Stress"));
        world_.Step(kDt);  // the manager generates its level on its first frame
        generator_ = world_.FindObjectOfType<CarsGenerator>();
        if (!generator_) {
            std::fprintf(stderr, "the map scene has no traffic generator\n");
            std::exit(1);
        }
        generator_->DumpStart();
        carsAfterFill_ = generator_->CarList().size();
        for (int i = 0; i < kWarmUpFrames; ++i) {
            world_.Step(kDt);
        }
        Collect();
        MoveBack();
        window_ = SafeWindow();
        Search();
    }

    engine::World& world() { return world_; }
    CarsGenerator& generator() { return *generator_; }
    const std::vector<Volume>& volumes() const { return volumes_; }
    size_t carsAfterFill() const { return carsAfterFill_; }
    size_t cars() const { return generator_->CarList().size(); }
    int window() const { return window_; }
    float shift() const { return shift_; }

    // Scrolling alone, as the generator's per-frame step does it.
    void Move() {
        world_.time().Advance(kDt);
        generator_->MoveField(CarsGenerator::CurrentSpeed());
    }
    void Search() { world_.physics().Step(world_.time().deltaTime); }
    void Frame() {
        Move();
        Search();
    }

    // Puts the field back once the window has run out.
    void Tick() {
        if (++frame_ < window_) {
            return;
        }
        for (const Saved& s : saved_) {
            s.object->SetLocalPosition(s.position);
        }
        frame_ = 0;
    }

    // Pairs of touching volumes counted from scratch, to check the sweeps against.
    size_t BruteForceOverlaps() {
        const engine::LayerMatrix& layers = world_.physics().layerMatrix();
        size_t count = 0;
        for (size_t i = 0; i < volumes_.size(); ++i) {
            const engine::BoxCollider* a = volumes_[i].collider;
            const engine::Bounds boxA = a->bounds();
            for (size_t j = i + 1; j < volumes_.size(); ++j) {
                const engine::BoxCollider* b = volumes_[j].collider;
                if (&a->object() != &b->object() &&
                    layers.Touches(a->object().layer(), b->object().layer()) &&
                    boxA.Intersects(b->bounds())) {
                    ++count;
                }
            }
        }
        return count;
    }

    // The objects of the field; a change means the window let something through.
    std::array<size_t, 4> Population() const {
        return {generator_->CarList().size(), generator_->PerksList().size(),
                generator_->ObstacleList().size(), world_.objectCount()};
    }

private:
    struct Saved {
        engine::Object* object;
        engine::Vec3 position;
    };

    void Collect() {
        const GameManager* manager = GameManager::Instance();
        const float m = manager ? manager->GlobalSpeedMultiplier() : 1.0f;
        const float speed = CarsGenerator::CurrentSpeed();
        // The same expressions as the generator's, so the hand-made side scrolls by the same
        // floats.
        const float flow = m * speed - generator_->carSpeed;
        const float road = m * speed;
        std::unordered_map<const engine::Object*, std::pair<float, bool>> movers;
        auto add = [&](engine::Object& o, float v, bool fragile) {
            movers[&o] = {v, fragile};
            saved_.push_back({&o, o.localPosition()});
        };
        for (const auto& car : generator_->CarList()) {
            if (car) {
                add(car->object(), flow, false);
            }
        }
        for (const auto& perk : generator_->PerksList()) {
            if (perk) {
                add(perk->object(), flow, true);
            }
        }
        for (const auto& obstacle : generator_->ObstacleList()) {
            if (obstacle) {
                add(obstacle->object(), road, false);
            }
        }
        for (const char* name : {"Matrix1Collider", "Matrix2Collider"}) {
            if (engine::Object* o = world_.Find(name); o && o->Get<MatrixCollision>()) {
                add(*o, flow, false);
            }
        }
        auto visit = [&](auto& self, engine::Object& o) -> void {
            if (!o.activeInHierarchy()) {
                return;
            }
            for (const auto& b : o.behaviours()) {
                auto* c = dynamic_cast<engine::BoxCollider*>(b.get());
                if (!c || !c->isActiveAndEnabled()) {
                    continue;
                }
                const auto it = movers.find(&o);
                const float v = it == movers.end() ? 0.0f : it->second.first;
                const bool fragile = it == movers.end() || it->second.second;
                volumes_.push_back({c, c->bounds(), v, fragile, o.layer()});
            }
            for (const auto& child : o.children()) {
                self(self, *child);
            }
        };
        for (const auto& root : world_.roots()) {
            visit(visit, *root);
        }
        if (volumes_.size() != world_.physics().colliderCount()) {
            std::fprintf(stderr, "found %zu volumes, physics holds %zu\n", volumes_.size(),
                         world_.physics().colliderCount());
            std::exit(1);
        }
    }

    // Cars near the exit would cut every window short; the whole field goes back together, so
    // the cars, pick-ups and blocks keep their places relative to one another.
    void MoveBack() {
        const engine::LayerMatrix& layers = world_.physics().layerMatrix();
        float shift = 0.0f;
        for (const Volume& a : volumes_) {
            for (const Volume& b : volumes_) {
                if (a.speed <= 0.0f || b.speed != 0.0f || !layers.Touches(a.layer, b.layer) ||
                    !SideBySide(a.box, b.box) || a.box.min.z <= b.box.max.z) {
                    continue;
                }
                const float travel = a.speed * kDt * static_cast<float>(kMaxWindow);
                shift = std::max(shift, b.box.max.z + kSafety + travel - a.box.min.z);
            }
        }
        shift_ = std::ceil(shift);
        for (Saved& s : saved_) {
            engine::Vec3 p = s.object->position();
            p.z += shift_;
            s.object->SetPosition(p);
            s.position = s.object->localPosition();
        }
        for (Volume& v : volumes_) {
            v.box = v.collider->bounds();
        }
    }

    static bool SideBySide(const engine::Bounds& a, const engine::Bounds& b) {
        return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y;
    }

    // Frames until two volumes that scroll at different speeds could first touch, where that
    // touch would change the field.
    int SafeWindow() {
        const engine::LayerMatrix& layers = world_.physics().layerMatrix();
        double frames = kMaxWindow;
        for (const Volume& a : volumes_) {
            for (const Volume& b : volumes_) {
                const float closing = a.speed - b.speed;  // a catches b from behind (+z side)
                if (closing <= 0.0f || !(a.fragile || b.fragile) ||
                    !layers.Touches(a.layer, b.layer)) {
                    continue;
                }
                // Boxes already touching met before the measurement.
                if (!SideBySide(a.box, b.box) || a.box.min.z <= b.box.max.z) {
                    continue;
                }
                const float gap = a.box.min.z - b.box.max.z - kSafety;
                frames = std::min(frames, std::floor(static_cast<double>(gap) / (closing * kDt)));
            }
        }
        if (frames < 1.0) {
            std::fprintf(stderr, "the warmed-up field leaves no room to scroll\n");
            std::exit(1);
        }
        return static_cast<int>(frames);
    }

    engine::World world_;
    CarsGenerator* generator_ = nullptr;
    size_t carsAfterFill_ = 0;
    std::vector<Saved> saved_;
    std::vector<Volume> volumes_;
    int window_ = 1;
    float shift_ = 0.0f;
    int frame_ = 0;
};

// ---- By hand ----

// The same volumes in struct-of-arrays form, the scrolling ones first. The volumes stay in last
// frame's z order, so the insertion sort only has the few swaps of boxes that passed each other.
class RawField {
public:
    RawField(const std::vector<Volume>& volumes, const engine::LayerMatrix& layers) {
        std::vector<const Volume*> order;
        for (const Volume& v : volumes) {
            if (v.speed != 0.0f) {
                order.push_back(&v);
            }
        }
        moving_ = order.size();
        for (const Volume& v : volumes) {
            if (v.speed == 0.0f) {
                order.push_back(&v);
            }
        }
        for (const Volume* v : order) {
            const engine::Vec3 c = v->box.center();
            const engine::Vec3 h = v->box.size() * 0.5f;
            const engine::Vec3 p = v->collider->object().position();
            x_.push_back(p.x), y_.push_back(p.y), z_.push_back(p.z), speed_.push_back(v->speed);
            cx_.push_back(c.x - p.x), cy_.push_back(c.y - p.y), cz_.push_back(c.z - p.z);
            hx_.push_back(h.x), hy_.push_back(h.y), hz_.push_back(h.z);
            uint32_t mask = 0;
            for (int b = 0; b < engine::LayerMatrix::kLayers; ++b) {
                mask |= layers.Touches(v->layer, b) ? 1u << b : 0u;
            }
            touches_.push_back(mask);
            layer_.push_back(static_cast<uint8_t>(v->layer));
        }
        savedZ_ = z_;
        const size_t n = z_.size();
        minX_.resize(n), maxX_.resize(n), minY_.resize(n), maxY_.resize(n);
        minZ_.resize(n), maxZ_.resize(n);
        order_.resize(n);
        std::iota(order_.begin(), order_.end(), 0u);
        Step(0.0f);
    }

    size_t overlaps() const { return previous_.size(); }
    int64_t contacts() const { return contacts_; }

    void Tick(int window) {
        if (++frame_ < window) {
            return;
        }
        std::copy(savedZ_.begin(), savedZ_.end(), z_.begin());
        frame_ = 0;
    }

    void Step(float dt) {
        for (size_t i = 0; i < moving_; ++i) {
            z_[i] = z_[i] - speed_[i] * dt;
        }
        const size_t n = z_.size();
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
                if (((touches_[a] >> layer_[b]) & 1u) && minX_[a] <= maxX_[b] &&
                    maxX_[a] >= minX_[b] && minY_[a] <= maxY_[b] && maxY_[a] >= minY_[b] &&
                    minZ_[a] <= maxZ_[b] && maxZ_[a] >= minZ_[b]) {
                    pairs_.push_back(a < b ? (a << 16 | b) : (b << 16 | a));
                }
            }
        }
        std::sort(pairs_.begin(), pairs_.end());
        fresh_.clear();
        std::set_difference(pairs_.begin(), pairs_.end(), previous_.begin(), previous_.end(),
                            std::back_inserter(fresh_));
        std::swap(previous_, pairs_);
        contacts_ += static_cast<int64_t>(fresh_.size());
    }

private:
    size_t moving_ = 0;
    int frame_ = 0;
    std::vector<float> x_, y_, z_, speed_, cx_, cy_, cz_, hx_, hy_, hz_, savedZ_;
    std::vector<float> minX_, maxX_, minY_, maxY_, minZ_, maxZ_;
    std::vector<uint32_t> touches_;
    std::vector<uint8_t> layer_;
    std::vector<uint32_t> order_;
    std::vector<uint32_t> pairs_, previous_, fresh_;  // (lower index << 16) | higher index
    int64_t contacts_ = 0;
};

// Both sides must find the same touching pairs, and the windows must keep the field whole.
bool SameOverlaps() {
    TrafficField field;
    RawField raw(field.volumes(), field.world().physics().layerMatrix());
    const auto population = field.Population();
    for (int i = 0; i < 2000; ++i) {
        field.Frame();
        raw.Step(kDt);
        if (raw.overlaps() != field.BruteForceOverlaps()) {
            std::fprintf(stderr, "frame %d: by hand %zu pairs, engine %zu\n", i, raw.overlaps(),
                         field.BruteForceOverlaps());
            return false;
        }
        field.Tick();
        raw.Tick(field.window());
    }
    if (field.Population() != population) {
        std::fprintf(stderr, "the field lost or gained objects while measured\n");
        return false;
    }
    return true;
}

void FieldCounters(benchmark::State& state, const TrafficField& field) {
    state.counters["cars_requested"] = kRequestedCars;
    state.counters["cars_after_fill"] = static_cast<double>(field.carsAfterFill());
    state.counters["cars"] = static_cast<double>(field.cars());
    state.counters["volumes"] = static_cast<double>(field.volumes().size());
    state.counters["window_frames"] = field.window();
}

// ---- Benchmarks ----

void BM_TrafficFrame(benchmark::State& state) {
    TrafficField field;
    for (auto _ : state) {
        field.Frame();
        field.Tick();
    }
    FieldCounters(state, field);
    state.counters["moved_back_m"] = field.shift();
}
BENCHMARK(BM_TrafficFrame);

void BM_TrafficMoveField(benchmark::State& state) {
    TrafficField field;
    for (auto _ : state) {
        field.Move();
        field.Tick();
    }
    FieldCounters(state, field);
}
BENCHMARK(BM_TrafficMoveField);

// On the field as it stands: the boxes are rebuilt and swept, but nothing passes anything.
void BM_TrafficPhysicsStep(benchmark::State& state) {
    TrafficField field;
    for (auto _ : state) {
        field.Search();
    }
    FieldCounters(state, field);
}
BENCHMARK(BM_TrafficPhysicsStep);

void BM_TrafficRawLoop(benchmark::State& state) {
    TrafficField field;
    RawField raw(field.volumes(), field.world().physics().layerMatrix());
    const int window = field.window();
    double overlaps = 0.0;
    for (auto _ : state) {
        raw.Step(kDt);
        benchmark::DoNotOptimize(raw);
        benchmark::ClobberMemory();
        overlaps += static_cast<double>(raw.overlaps());
        raw.Tick(window);
    }
    FieldCounters(state, field);
    state.counters["overlaps_per_frame"] =
        benchmark::Counter(overlaps, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TrafficRawLoop);

// Each iteration is 1,000 frames of scrolling and trigger search, window restores included.
void BM_TrafficAllocations(benchmark::State& state) {
    TrafficField field;
    uint64_t allocations = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        const uint64_t allocationsBefore = bench::Allocations().count;
        const uint64_t bytesBefore = bench::Allocations().bytes;
        for (int i = 0; i < kAllocationFrames; ++i) {
            field.Frame();
            field.Tick();
        }
        allocations += bench::Allocations().count - allocationsBefore;
        bytes += bench::Allocations().bytes - bytesBefore;
    }
    state.counters["allocs_per_1000_frames"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["bytes_per_1000_frames"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    FieldCounters(state, field);
}
BENCHMARK(BM_TrafficAllocations)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (!SameOverlaps()) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
