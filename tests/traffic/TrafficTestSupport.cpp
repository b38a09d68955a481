/*
 * Turns captured console lines into a list of generation events that tests can compare. Each line
 * is tried against the known messages in turn, the first match adds one event, and other lines are
 * dropped, so events keep the order of the log.
 */
#include "traffic/TrafficTestSupport.h"

#include <regex>
#include <string>
#include <vector>

namespace traffic_test {

std::vector<GenEvent> GenerationEvents(const std::vector<engine::ConsoleLine>& lines) {
    // Static, so the patterns are compiled once. Adjacent raw strings join into one pattern.
    static const std::regex band(
        R"(Car Generation \|\| currentLevel: -?\d+ \|\| midLevel: (-?\d+) \|\| carLevelRange: -?\d+ )"
        R"(\|\| i: (-?\d+) \|\| carNumbersPerLevel: (-?\d+) \|\| carNumber: (-?\d+))");
    static const std::regex created(R"( Instantiating target car of level:(-?\d+))");
    static const std::regex missed(
        R"( Target car not created this time\. \|\| ProbabilityInt: (-?\d+))");
    std::vector<GenEvent> events;
    std::smatch m;
    for (const auto& line : lines) {
        if (std::regex_search(line.text, m, band)) {
            // The groups are reordered: the log prints midLevel before i, but i goes first, into
            // value.
            events.push_back({GenEvent::Band, std::stoi(m[2]), std::stoi(m[1]), std::stoi(m[3]),
                              std::stoi(m[4])});
        } else if (std::regex_search(line.text, m, created)) {
            events.push_back({GenEvent::Created, std::stoi(m[1])});
        } else if (std::regex_search(line.text, m, missed)) {
            events.push_back({GenEvent::Missed, std::stoi(m[1])});
        } else if (line.text.find(" Can't find free point!!!!!!!!!") != std::string::npos) {
            // The numeric fields keep their default of 0.
            events.push_back({GenEvent::NoPlace});
        } else if (line.text.find(" No such level!") != std::string::npos) {
            events.push_back({GenEvent::NoLevel});
        }
    }
    return events;
}

}  // namespace traffic_test
