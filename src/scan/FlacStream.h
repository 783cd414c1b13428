#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <optional>

// What a FLAC file's STREAMINFO block says about its audio.
struct FlacStreamInfo {
    unsigned sampleRate = 0;
    unsigned channels = 0;
    unsigned bitsPerSample = 0;
    quint64 totalSamples = 0;  // per channel; 0 when the encoder did not know it
    QByteArray md5;            // the MD5 of the decoded audio, 16 bytes (all zero: not stored)

    double seconds() const { return sampleRate == 0 ? 0.0 : double(totalSamples) / sampleRate; }
    bool hasMd5() const { return md5.size() == 16 && md5 != QByteArray(16, '\0'); }
    // The fingerprint as .ffp files write it: 32 lower-case hex digits.
    QString md5Hex() const { return QString::fromLatin1(md5.toHex()); }
};

// Reads the STREAMINFO block through libFLAC; nothing when the file is no readable FLAC file.
std::optional<FlacStreamInfo> ReadFlacStreamInfo(const QString& path);

enum class FlacDecodeResult {
    Ok,           // decoded whole, and the audio matches the stored MD5 (or none is stored)
    Md5Mismatch,  // decoded whole, but the audio differs from the stored MD5
    Damaged,      // the decoder met damaged frames or could not finish
    NotFlac,      // the file could not be opened as FLAC
    Cancelled
};

// Decodes the whole file with libFLAC's MD5 check: this catches damage the stored
// fingerprint alone cannot (a file whose audio was changed but whose header was kept).
FlacDecodeResult DecodeFlacCheckingMd5(const QString& path,
                                       const std::atomic_bool* cancel = nullptr);
