/*
 * Passes rounds to a worker thread and joins it before touching the shared members, so they need
 * no lock.
 */
#include "support/RoundWriter.h"

#include <system_error>
#include <utility>

RoundWriter::RoundWriter(std::function<bool(const QByteArray&)> writePart)
    : writePart_(std::move(writePart)) {}

bool RoundWriter::start(std::vector<QByteArray> parts) {
    // The worker reads `parts_`, so it must have ended before the list is replaced.
    if (!wait())
        return false;
    parts_ = std::move(parts);
    try {
        thread_ = std::thread([this] { roundWritten_ = writeRound(); });
    } catch (const std::system_error&) {
        roundWritten_ = writeRound();  // no thread to spare: written here
    }
    return true;
}

bool RoundWriter::wait() {
    if (thread_.joinable())
        thread_.join();
    // One failed round keeps this false for good, so later rounds are refused.
    allWritten_ = allWritten_ && roundWritten_;
    roundWritten_ = true;
    parts_.clear();
    return allWritten_;
}

bool RoundWriter::writeRound() {
    for (const QByteArray& part : parts_)
        if (!writePart_(part))
            return false;
    return true;
}
