// Where limerctl's words go: the event-log lines and its own messages to
// standard error (or into the one JSON document of --json), what a command
// prints to standard output, checked, so that output nobody received is
// never a success.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace limer::cli {

// Where the event-log lines of the operations go.
using LineSink = std::function<void(const std::string&)>;

// The system's words for an errno value.
std::string SystemReason(int error);

class Output {
public:
    explicit Output(bool json);

    void message(const std::string& line);
    // For output made of lines of its own (the station's): messages go to
    // standard error, and no document follows at the end.
    void streamLines() { document_ = false; }
    LineSink sink();
    bool json() const { return json_; }
    nlohmann::json& doc() { return doc_; }

    // Writes to standard output at once. False when it could not be
    // written; the first such failure is said on standard error.
    bool print(std::string_view text);
    bool printFailed() const { return printFailed_; }

    // Ends the command: with --json the document with its status goes to
    // standard output. The status, or kExitFailed when standard output
    // failed.
    int finish(int status);

private:
    bool json_;
    bool document_;  // messages and the status end as one JSON document
    bool printFailed_ = false;
    nlohmann::json doc_ = nlohmann::json::object();
};

}  // namespace limer::cli
