/*
 * Turns the command line into a window run, a headless run or a content check, and the outcome
 * into an exit code. RunFromCommandLine parses and dispatches; the runs do their work inside
 * RunGuarded, which points the console at their log and maps known exceptions to codes. A headless
 * run steps a Session, finishes its record and only then reports the summary. Results go to `out`
 * and errors to `log`, so the two can be redirected apart.
 */
#include "app/Runner.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iostream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/DataFolders.h"
#include "app/InputRecord.h"
#include "app/Session.h"
#include "app/WindowRunner.h"
#include "engine/Console.h"
#include "engine/Content.h"
#include "engine/Renderer.h"
#include "engine/backend/NullAudioDevice.h"
#include "game/GameTypes.h"

namespace powerlane {
namespace {

constexpr float kFixedStep = 1.0f / 60.0f;

}  // namespace

int RunGuarded(std::ostream& log, const std::function<int()>& body) {
    const bool colour = &log == &std::cerr && isatty(STDERR_FILENO);
    engine::Console::SetListener([&log, colour](const engine::ConsoleLine& line) {
        log << (colour ? engine::RichTextToAnsi(line.text) : line.text) << '\n';
    });
    // The listener holds a reference to `log`, so it must be gone when this call ends, by return
    // or by exception. The body's locals are destroyed earlier, so what a closing Session writes
    // still reaches `log`.
    struct ListenerReset {
        ~ListenerReset() { engine::Console::SetListener(nullptr); }
    } reset;

    try {
        return body();
    } catch (const SceneIndexError& e) {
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

// A JSON file that cannot be written outranks failed steps: with stepFailures at 2 the code is 3,
// but 2 if the write fails too.
int ReportSummary(const RunSummary& summary, const RunOptions& options, std::ostream& out,
                  std::ostream& log) {
    // A run that finished although some of the game's code failed on the way has its own code.
    const int finished = summary.stepFailures > 0 ? kExitStepFailed : kExitOk;
    out << SummaryLine(summary) << '\n';
    if (!options.summaryJson) {
        return finished;
    }
    std::ofstream file(*options.summaryJson);
    file << SummaryJson(summary).dump(2) << '\n';
    // Flushing brings out errors the buffer still hides; a file that never opened fails here as
    // well.
    if (!file.flush()) {
        log << fmt::format("error: --summary-json could not write {}\n",
                           options.summaryJson->string());
        return kExitUsage;
    }
    return finished;
}

int RunHeadless(const RunOptions& options, std::ostream& out, std::ostream& log) {
    return RunGuarded(log, [&] {
        // Headless runs are silent and draw nothing.
        engine::NullAudioDevice audio;
        engine::NullRenderer renderer;
        // Declared after the devices so that it is destroyed before them.
        Session session(options, audio, renderer);
        if (options.replay) {
            // Each frame takes its step from the record, so the record alone sets the length and
            // options.seconds plays no part.
            while (!session.replayFinished()) {
                session.Frame(kFixedStep);
            }
        } else {
            // Rounded because the float step is not exactly 1/60: 10 s divides to just under 600,
            // which a plain cast would cut to 599.
            const auto frames = static_cast<int64_t>(std::llround(options.seconds / kFixedStep));
            for (int64_t i = 0; i < frames; ++i) {
                session.Frame(kFixedStep);
            }
        }
        if (!session.FinishRecord()) {
            log << fmt::format("error: --record could not write {}\n", options.record->string());
            return static_cast<int>(kExitUsage);
        }
        return ReportSummary(session.Summary(), options, out, log);
    });
}

int CheckContent(const RunOptions& options, std::ostream& out, std::ostream& log) {
    return RunGuarded(log, [&] {
        RegisterGameTypes();
        engine::Content content(options.content, options.generated);
        const std::vector<engine::ContentError> errors = content.CheckAll();
        for (const engine::ContentError& e : errors) {
            log << "error: " << e.what() << '\n';
        }
        out << fmt::format("{}: {} error{}\n", options.content.string(), errors.size(),
                           errors.size() == 1 ? "" : "s");
        return errors.empty() ? kExitOk : kExitContentError;
    });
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
    // Comes after help and version, which use no data folder, and before the check and the runs,
    // which read options.content and options.generated.
    ResolveDataFolders(options, ProgramFolder());
    if (options.checkContent) {
        return CheckContent(options, std::cout, std::cerr);
    }
    // A replay runs headless whatever else was asked.
    if (options.headless || options.replay) {
        return RunHeadless(options, std::cout, std::cerr);
    }
    return RunWindow(options, std::cout, std::cerr);
}

}  // namespace powerlane
