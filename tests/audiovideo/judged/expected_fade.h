// An independent calculation of a cross-fade, for tests that judge one.
#pragma once

namespace vorx::test {

// The mix of the overlap, as an independent program computes it from the two WAV files: the
// value k of the fade weighs the first file's tail by 1 − w and the second's start by w, where
// w = ⌊k × 32768 / n⌋ / 32768 for n values, each product rounded toward minus infinity.
inline constexpr char kExpectedFade[] = R"(
import struct, sys, wave
def values(path):
    with wave.open(path) as f:
        data = f.readframes(f.getnframes())
    return struct.unpack('<%dh' % (len(data) // 2), data)
first, second, out, fade = values(sys.argv[1]), values(sys.argv[2]), sys.argv[3], int(sys.argv[4])
got = struct.unpack('<%dh' % (len(open(out, 'rb').read()) // 2), open(out, 'rb').read())
half = fade // 2
tail = first[len(first) - half:]
bad = 0
for k in range(len(got)):
    if k < half:
        w = k * 32768 // half
        m = ((tail[k] * (32768 - w)) >> 15) + ((second[k] * w) >> 15)
        m = max(-32768, min(32767, m))
    else:
        m = second[k]
    bad += m != got[k]
print(bad, len(got))
)";

}  // namespace vorx::test
