/*
 * Routes messages either into the "messages" array of one JSON document or to standard error,
 * writes standard output while remembering its first failure, and at finish emits the document
 * with its status, so a command whose output failed never ends as done.
 */
#include "cli/output.h"

#include <cerrno>
#include <iostream>
#include <system_error>

#include "cli/exit_status.h"

namespace limer::cli {

std::string SystemReason(int error)
{
    return error != 0 ? std::generic_category().message(error) : std::string("unknown error");
}

// The array exists from the start, so the document has "messages" even when nothing was said.
Output::Output(bool json) : json_(json), document_(json) { doc_["messages"] = nlohmann::json::array(); }

void Output::message(const std::string& line)
{
    if (document_)
        doc_["messages"].push_back(line);
    else
        std::cerr << line << std::endl;
}

LineSink Output::sink()
{
    return [this](const std::string& line) { message(line); };
}

bool Output::print(std::string_view text)
{
    // After the first failure nothing more is written, and the failure is never reported twice.
    if (printFailed_)
        return false;
    // errno is cleared so the reason belongs to this write; when the stream sets none,
    // SystemReason gives "unknown error".
    errno = 0;
    std::cout << text;
    std::cout.flush();
    if (std::cout)
        return true;
    const int error = errno;
    printFailed_ = true;
    std::cerr << "standard output: cannot be written: " << SystemReason(error) << std::endl;
    return false;
}

int Output::finish(int status)
{
    if (document_) {
        doc_["status"] = status;
        print(doc_.dump(2) + "\n");
    }
    // An already failing status is kept; only kExitDone becomes kExitFailed.
    return printFailed_ && status == kExitDone ? kExitFailed : status;
}

}  // namespace limer::cli
