#pragma once
// The PCM the audio paths produce: interleaved signed 16-bit samples.
struct AudioFormat {
    int sampleRate = 0;
    int channels = 0;
};
