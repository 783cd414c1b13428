#pragma once

#include <QString>

// Tiny FLAC files made at run time with libFLAC's encoder from generated samples, for the
// scan and checksum tests and the benchmark (no audio is kept in the repository).
struct TestFlac {
    unsigned sampleRate = 8000;
    unsigned channels = 2;
    unsigned bitsPerSample = 16;
    unsigned long long frames = 8000;  // samples per channel: one second at 8 kHz
    unsigned seed = 1;                 // different seeds give different audio
    bool storeMd5 = true;              // false writes an all-zero MD5 into STREAMINFO
    bool noise = false;                // noise does not compress: about 1:1 with PCM
};

// Writes the file; false when libFLAC could not.
bool WriteTestFlac(const QString& path, const TestFlac& flac = {});

// The MD5 of the samples WriteTestFlac encodes for `flac`, as 32 lower-case hex digits
// (the fingerprint an .ffp file holds), computed here without libFLAC.
QString TestFlacAudioMd5(const TestFlac& flac);
