#include "app/Runner.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iostream>

#include <fmt/format.h>

#include "app/InputRecord.h"
#include "app/RunSummary.h"
#include "app/Session.h"
#include "engine/Console.h"
#include "engine/Content.h"
#include "engine/Renderer.h"
#include "engine/backend/NullAudioDevice.h"

namespace powerlane {
namespace {

constexpr float kFixedStep = 1.0f / 60.0f;

}  // namespace

int RunHeadless(const RunOptions& options, std::ostream& out, std::ostream& log) {
    const bool colour = &log == &std::cerr && isatty(STDERR_FILENO);
    engine::Console::SetListener([&log, colour](const engine::ConsoleLine& line) {
        log << (colour ? engine::RichTextToAnsi(line.text) : line.text) << '\n';
    });
    struct ListenerReset {
        ~ListenerReset() { engine::Console::SetListener(nullptr); }
    } reset;

    try {
        // Headless runs are silent and draw nothing.
        engine::NullAudioDevice audio;
        engine::NullRenderer renderer;
        Session session(options, audio, renderer);
        if (options.replay) {
            while (!session.replayFinished()) {
                session.Frame(kFixedStep);
            }
        } else {
            const auto frames = static_cast<int64_t>(std::llround(options.seconds / kFixedStep));
            for (int64_t i = 0; i < frames; ++i) {
                session.Frame(kFixedStep);
            }
        }
        if (!session.FinishRecord()) {
            log << fmt::format("error: --record could not write {}\n", options.record->string());
            return kExitUsage;
        }
        const RunSummary summary = session.Summary();
        out << SummaryLine(summary) << '\n';
        if (options.summaryJson) {
            std::ofstream file(*options.summaryJson);
            file << SummaryJson(summary).dump(2) << '\n';
            if (!file.flush()) {
                log << fmt::format("error: --summary-json could not write {}\n",
                                   options.summaryJson->string());
                return kExitUsage;
            }
        }
        return kExitOk;
    } catch (const SceneIndexError& e) {
        // A record naming a scene this build lacks is a bad record, not a bad command line.
        if (options.replay) {
            log << fmt::format("error: input record {}: {}\n", options.replay->string(), e.what());
            return kExitContentError;
        }
        log << "error: " << e.what() << '\n';
        return kExitUsage;
    } catch (const InputRecordError& e) {
        log << "error: " << e.what() << '\n';
        return kExitContentError;
    } catch (const InputRecordWriteError& e) {
        log << "error: " << e.what() << '\n';
        return kExitUsage;
    } catch (const engine::ContentError& e) {
        log << "error: " << e.what() << '\n';
        return kExitContentError;
    }
}

int RunFromCommandLine(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::cerr << "powerlane: " << parsed.error << '\n';
        return kExitUsage;
    }
    RunOptions& options = parsed.options;
    if (options.help) {
        std::cout << UsageText();
        return kExitOk;
    }
    if (options.version) {
        std::cout << "powerlane " << POWERLANE_VERSION << '\n';
        return kExitOk;
    }
    if (options.content.empty()) {
        options.content = POWERLANE_CONTENT_DIR;
    }
    // The build's generated folder, also for another content folder: its clips are the same.
    if (options.generated.empty()) {
        options.generated = POWERLANE_GENERATED_DIR;
    }
    // A replay runs headless whatever else was asked.
    if (!options.headless && !options.replay) {
        std::cerr << "powerlane: this build has no window yet; running headless\n";
    }
    return RunHeadless(options, std::cout, std::cerr);
}

}  // namespace powerlane
