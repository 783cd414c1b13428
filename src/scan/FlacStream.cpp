/*
 * Reads what a FLAC file stores about its audio, and tests the audio itself by decoding it. The
 * first job needs only the STREAMINFO block. The second runs the frames through a libFLAC decoder
 * whose callbacks drop the samples and just raise flags in a shared DecodeState, and those flags
 * are weighed once the decoder has finished.
 */
#include "scan/FlacStream.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_decoder.h>
#include <QFile>

std::optional<FlacStreamInfo> ReadFlacStreamInfo(const QString& path) {
    FLAC__StreamMetadata block;
    if (!FLAC__metadata_get_streaminfo(QFile::encodeName(path).constData(), &block))
        return std::nullopt;
    const FLAC__StreamMetadata_StreamInfo& stream = block.data.stream_info;
    FlacStreamInfo info;
    info.sampleRate = stream.sample_rate;
    info.channels = stream.channels;
    info.bitsPerSample = stream.bits_per_sample;
    info.totalSamples = stream.total_samples;
    info.md5 = QByteArray(reinterpret_cast<const char*>(stream.md5sum), 16);
    return info;
}

namespace {

struct DecodeState {
    const std::atomic_bool* cancel = nullptr;
    bool sawStreamInfo = false;
    bool damaged = false;
    bool cancelled = false;
};

void OnMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* data) {
    if (block->type == FLAC__METADATA_TYPE_STREAMINFO)
        static_cast<DecodeState*>(data)->sawStreamInfo = true;
}

// The samples are not looked at here, since libFLAC hashes them itself. A cancel takes effect at
// the next frame, and the flag set here is what later tells an abort from damage.
FLAC__StreamDecoderWriteStatus OnFrame(const FLAC__StreamDecoder*, const FLAC__Frame*,
                                       const FLAC__int32* const[], void* data) {
    auto* state = static_cast<DecodeState*>(data);
    if (state->cancel && state->cancel->load(std::memory_order_relaxed)) {
        state->cancelled = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// libFLAC can find its place again after a bad frame and go on to the end, so the flag has to
// remember that an error occurred.
void OnError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
    static_cast<DecodeState*>(data)->damaged = true;
}

// Owns the decoder for one file, so that every way out deletes it.
class Decoder {
  public:
    Decoder() : decoder_(FLAC__stream_decoder_new()) {}
    ~Decoder() {
        if (decoder_)
            FLAC__stream_decoder_delete(decoder_);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    FLAC__StreamDecoder* get() const { return decoder_; }

  private:
    FLAC__StreamDecoder* decoder_;
};

}  // namespace

FlacDecodeResult DecodeFlacCheckingMd5(const QString& path, const std::atomic_bool* cancel) {
    Decoder decoder;
    if (!decoder.get())
        return FlacDecodeResult::Damaged;
    FLAC__stream_decoder_set_md5_checking(decoder.get(), true);
    DecodeState state;
    state.cancel = cancel;
    if (FLAC__stream_decoder_init_file(decoder.get(), QFile::encodeName(path).constData(), OnFrame,
                                       OnMetadata, OnError,
                                       &state) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return FlacDecodeResult::NotFlac;
    const bool decoded = FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
    // Read before finish(), which resets the decoder and with it this state.
    const FLAC__StreamDecoderState end = FLAC__stream_decoder_get_state(decoder.get());
    // finish() is where libFLAC compares the MD5 of what it decoded with the stored one.
    const bool md5Matches = FLAC__stream_decoder_finish(decoder.get());
    // An aborted decode also fails the tests below, so the cancel is asked about first.
    if (state.cancelled)
        return FlacDecodeResult::Cancelled;
    // Comes before the damage test because a file of another kind can also raise decoder errors
    // and would then count as Damaged.
    if (!state.sawStreamInfo)
        return FlacDecodeResult::NotFlac;
    if (!decoded || state.damaged || end != FLAC__STREAM_DECODER_END_OF_STREAM)
        return FlacDecodeResult::Damaged;
    return md5Matches ? FlacDecodeResult::Ok : FlacDecodeResult::Md5Mismatch;
}
