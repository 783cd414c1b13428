/*
 * Builds small FLAC files from computed samples and works out the MD5 of the same audio
 * independently. Both public functions run one generator with the same settings, so they see
 * identical samples, and that is what makes the two MD5s comparable. The generator passes
 * interleaved blocks to a callback, which either encodes or hashes them.
 */
#include "FlacFixtures.h"

#include <FLAC/stream_encoder.h>
#include <QCryptographicHash>
#include <QFile>
#include <cmath>
#include <vector>

namespace {

// A tone with a little deterministic noise on it, or noise alone.
class SampleSource {
  public:
    explicit SampleSource(const TestFlac& flac)
        : flac_(flac), state_(flac.seed * 2654435761u + 12345u) {}

    // The noise state moves on with every call, tone or not, so the same samples come out only
    // when the calls keep one order: frame by frame, channels in turn.
    FLAC__int32 next(unsigned long long frame, unsigned channel) {
        // The largest positive sample, 32767 for 16 bits. Noise stays below 0.9 of it and the tone
        // within about 0.51, so nothing clips.
        const double limit = double((1u << (flac_.bitsPerSample - 1)) - 1);
        state_ = state_ * 1664525u + 1013904223u;
        // The shift leaves 24 bits, so the value is never negative and noise runs from 0 to
        // 2047/2048.
        const double noise = double(int32_t(state_ >> 8) % 2048) / 2048.0;
        if (flac_.noise)
            return FLAC__int32(noise * limit * 0.9);
        const double tone =
            std::sin(double(frame) * (0.05 + 0.01 * channel + 0.001 * flac_.seed)) * 0.5;
        return FLAC__int32((tone + noise * 0.01) * limit);
    }

  private:
    TestFlac flac_;
    uint32_t state_;
};

template <typename Sink>
void Generate(const TestFlac& flac, Sink sink) {
    SampleSource source(flac);
    const unsigned long long block = 4096;
    std::vector<FLAC__int32> samples;
    // The default 8000 frames come as blocks of 4096 and 3904. The buffer is reused, so a sink
    // must be done with it when it returns.
    for (unsigned long long start = 0; start < flac.frames; start += block) {
        const unsigned long long count = std::min(block, flac.frames - start);
        samples.resize(size_t(count * flac.channels));
        for (unsigned long long f = 0; f < count; ++f)
            for (unsigned c = 0; c < flac.channels; ++c)
                samples[size_t(f * flac.channels + c)] = source.next(start + f, c);
        sink(samples.data(), unsigned(count));
    }
}

// The encoder always stores the MD5; a file without one (as some encoders write) gets
// zeros in its place: "fLaC", the block header, then 18 bytes of STREAMINFO before it.
bool ClearStoredMd5(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.seek(4 + 4 + 18) &&
           file.write(QByteArray(16, '\0')) == 16;
}

}  // namespace

bool WriteTestFlac(const QString& path, const TestFlac& flac) {
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    if (!encoder)
        return false;
    FLAC__stream_encoder_set_channels(encoder, flac.channels);
    FLAC__stream_encoder_set_bits_per_sample(encoder, flac.bitsPerSample);
    FLAC__stream_encoder_set_sample_rate(encoder, flac.sampleRate);
    FLAC__stream_encoder_set_compression_level(encoder, 0);
    FLAC__stream_encoder_set_total_samples_estimate(encoder, flac.frames);
    bool ok = FLAC__stream_encoder_init_file(encoder, QFile::encodeName(path).constData(), nullptr,
                                             nullptr) == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
    if (ok)
        Generate(flac, [&](const FLAC__int32* samples, unsigned frames) {
            ok = ok && FLAC__stream_encoder_process_interleaved(encoder, samples, frames);
        });
    // finish stands first so that it runs even after a failed block. It also completes STREAMINFO
    // with the MD5, so clearing that field has to wait until afterwards.
    ok = FLAC__stream_encoder_finish(encoder) && ok;
    FLAC__stream_encoder_delete(encoder);
    return ok && (flac.storeMd5 || ClearStoredMd5(path));
}

QString TestFlacAudioMd5(const TestFlac& flac) {
    // FLAC's fingerprint is the MD5 of the samples as little-endian signed integers of the
    // file's byte width, channels interleaved.
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Rounds up to whole bytes: 16 bits take 2, while 20 and 24 bits take 3.
    const unsigned bytes = (flac.bitsPerSample + 7) / 8;
    QByteArray buffer;
    Generate(flac, [&](const FLAC__int32* samples, unsigned frames) {
        buffer.resize(qsizetype(frames) * flac.channels * bytes);
        char* out = buffer.data();
        // Low byte first: a 16-bit sample of -2 becomes fe ff.
        for (unsigned i = 0; i < frames * flac.channels; ++i)
            for (unsigned b = 0; b < bytes; ++b)
                *out++ = char((uint32_t(samples[i]) >> (8 * b)) & 0xff);
        hash.addData(buffer);
    });
    return QString::fromLatin1(hash.result().toHex());
}
