#pragma once

#include <QByteArray>
#include <functional>
#include <thread>
#include <vector>

// Writes a large file's parts in rounds on a thread of its own, so that the next round can be
// made on the other cores meanwhile. One round is written at a time, in the order given.
class RoundWriter {
  public:
    // `writePart` puts one part into the file; false when it could not.
    explicit RoundWriter(std::function<bool(const QByteArray&)> writePart);
    RoundWriter(const RoundWriter&) = delete;
    RoundWriter& operator=(const RoundWriter&) = delete;
    ~RoundWriter() { wait(); }

    // Starts writing `parts`, once the round before is written (waiting for it); false, and
    // nothing written, when a part of a round before could not be.
    bool start(std::vector<QByteArray> parts);
    // Waits for the round being written; true when every part of every round was written.
    bool wait();

  private:
    bool writeRound();

    const std::function<bool(const QByteArray&)> writePart_;
    std::vector<QByteArray> parts_;  // the round being written
    std::thread thread_;
    bool roundWritten_ = true;
    bool allWritten_ = true;
};
