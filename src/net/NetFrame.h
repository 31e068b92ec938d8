#pragma once
// Cutting frames out of received bytes. A frame is a 2-byte id and a 2-byte
// total length (little-endian, header included), then the payload.

#include <cstddef>
#include <cstdint>

namespace Tessarine {

const size_t c_NetMaxFrameLength = 65535;

inline unsigned short NetFrameId(const uint8_t* frame) {
    return static_cast<unsigned short>(frame[0] | (frame[1] << 8));
}
inline unsigned short NetFrameLength(const uint8_t* frame) {
    return static_cast<unsigned short>(frame[2] | (frame[3] << 8));
}

struct NetFrameCut {
    size_t consumed = 0;   // bytes at the front that were handed out (or dropped)
    bool dropAll = false;  // a length below 4 was met: the stream is out of step
    bool stopped = false;  // the frame callback asked to stop
};

// Hands every complete frame at the front of data[0..n) to onFrame(ctx, frame,
// length), in order. onFrame returns false to stop the walk (its client was
// closed). A length field below 4 ends the walk with dropAll set and
// consumed = n. Frames are handed out in place, never copied.
template <class F>
NetFrameCut NetCutFrames(const uint8_t* data, size_t n, F&& onFrame) {
    NetFrameCut cut;
    while (n - cut.consumed >= 4) {
        const uint8_t* frame = data + cut.consumed;
        size_t length = NetFrameLength(frame);
        if (length < 4) {
            cut.dropAll = true;
            cut.consumed = n;
            return cut;
        }
        if (length > n - cut.consumed) break;
        cut.consumed += length;
        if (!onFrame(frame, length)) {
            cut.stopped = true;
            break;
        }
    }
    return cut;
}

}  // namespace Tessarine
