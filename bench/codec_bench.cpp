// Varint encode and decode throughput of the protocol streams against
// protobuf's coded streams, on the same 10 million values: a fixed-seed mix of
// small, medium and large numbers, half unsigned and half zigzag-signed. Each
// side uses its own wire format; the work is the same list of numbers.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/wire_format_lite.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "net/NetStream.h"

namespace codec_bench {

// At the 10 bytes a 64-bit varint can take, this many values need 100 million bytes, which still
// fits the int sizes protobuf's array streams take; about 214 million values would not.
const size_t c_ValueCount = 10 * 1000 * 1000;

struct Value {
    uint64_t bits;  // the unsigned value, or the signed one's two's complement
    // Neither encoding marks which kind a number is, so every writer and reader here has to branch
    // on this flag in list order.
    bool zigzag;
};

// Mostly small numbers, as packets carry them, with a tail of large ones.
const std::vector<Value>& Values() {
    // Built on the first call and shared afterwards, so the encoders, the check and the benchmarks
    // all walk the same list.
    static const std::vector<Value> values = [] {
        std::vector<Value> v(c_ValueCount);
        // The xorshift state must not be zero, since shifts and xors would then yield zero
        // forever.
        uint64_t s = 0x9E3779B97F4A7C15ull;
        auto next = [&s] {
            s ^= s << 13;
            s ^= s >> 7;
            s ^= s << 17;
            return s;
        };
        for (Value& x : v) {
            // One draw picks the size class and the signs, the other supplies the bits. Of 100
            // picks, 50 are small, 30 medium and 20 large. In the medium class m % 21 = 3 gives a
            // 10-bit mask, so values up to 1023.
            uint64_t r = next();
            uint64_t m = next();
            unsigned pick = static_cast<unsigned>(r % 100);
            uint64_t magnitude;
            if (pick < 50)
                magnitude = m & 0x7F;  // one byte
            else if (pick < 80)
                magnitude = m & ((1ull << (7 + m % 21)) - 1);  // up to 28 bits
            else
                magnitude = m >> (m % 40);  // up to 64 bits
            x.zigzag = (r >> 32) & 1;
            if (x.zigzag) {
                // Halving leaves at most 63 bits, so the cast stays non-negative and the negation
                // cannot overflow. It also keeps the zigzag form no larger than the magnitude: 127
                // becomes 63 or -63, zigzag 126 or 125, still one byte.
                int64_t sv = static_cast<int64_t>(magnitude >> 1);
                x.bits = static_cast<uint64_t>((r >> 33) & 1 ? -sv : sv);
            } else {
                x.bits = magnitude;
            }
        }
        return v;
    }();
    return values;
}

const std::vector<char>& OurEncoded() {
    static const std::vector<char> bytes = [] {
        Tessarine::NetWriteStream w;
        for (const Value& x : Values()) {
            if (x.zigzag)
                w.WriteInt64(static_cast<long long>(x.bits));
            else
                w.WriteUInt64(x.bits);
        }
        return std::vector<char>(w.buffer.begin(), w.buffer.end());
    }();
    return bytes;
}

const std::vector<uint8_t>& ProtobufEncoded() {
    static const std::vector<uint8_t> bytes = [] {
        // Room for the worst case of 10 bytes a value (64 bits at 7 a byte), cut down to the used
        // size below.
        std::vector<uint8_t> out(Values().size() * 10);
        google::protobuf::io::ArrayOutputStream array(out.data(), static_cast<int>(out.size()));
        int64_t used = 0;
        {
            // The inner scope ends the coded stream before the vector under it is resized.
            google::protobuf::io::CodedOutputStream coded(&array);
            for (const Value& x : Values()) {
                // Zigzag maps 0, -1, 1, -2 to 0, 1, 2, 3; a plain varint of a negative number
                // would take all 10 bytes.
                coded.WriteVarint64(x.zigzag ? google::protobuf::internal::WireFormatLite::ZigZagEncode64(
                                                   static_cast<int64_t>(x.bits))
                                             : x.bits);
            }
            // Hands the unused part of the buffer back to the array stream, leaving the written
            // bytes in place before the count is taken.
            coded.Trim();
            used = coded.ByteCount();
        }
        out.resize(static_cast<size_t>(used));
        return out;
    }();
    return bytes;
}

// Both decoders must give back the values, or the comparison means nothing.
bool CheckDecoders() {
    const std::vector<char>& ours = OurEncoded();
    Tessarine::NetReadStream in(ours.data(), static_cast<unsigned long>(ours.size()), 0);
    const std::vector<uint8_t>& pb = ProtobufEncoded();
    google::protobuf::io::ArrayInputStream array(pb.data(), static_cast<int>(pb.size()));
    google::protobuf::io::CodedInputStream coded(&array);
    for (const Value& x : Values()) {
        // Both streams advance by one value per turn, so the first mismatch ends the check before
        // the two can drift apart.
        uint64_t a = x.zigzag ? static_cast<uint64_t>(in.ReadInt64()) : in.ReadUInt64();
        uint64_t b = 0;
        if (!coded.ReadVarint64(&b)) return false;
        if (x.zigzag) b = static_cast<uint64_t>(google::protobuf::internal::WireFormatLite::ZigZagDecode64(b));
        if (a != x.bits || b != x.bits) return false;
    }
    // Equal values are not enough: our reader must also end exactly at the last byte, without its
    // error flag.
    return !in.error && in.pos == in.size;
}

void BM_DecodeNetReadStream(benchmark::State& state) {
    // Both statics are fetched before the loop, so building them never counts as decoding time.
    const std::vector<Value>& values = Values();
    const std::vector<char>& bytes = OurEncoded();
    for (auto _ : state) {
        // A fresh reader each iteration starts again at the first byte.
        Tessarine::NetReadStream in(bytes.data(), static_cast<unsigned long>(bytes.size()), 0);
        uint64_t sum = 0;
        for (const Value& x : values)
            sum += x.zigzag ? static_cast<uint64_t>(in.ReadInt64()) : in.ReadUInt64();
        // The sum depends on every decoded value, so the compiler cannot drop the reads; wrapping
        // around is harmless in unsigned arithmetic.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(values.size()));
}

void BM_DecodeProtobuf(benchmark::State& state) {
    const std::vector<Value>& values = Values();
    const std::vector<uint8_t>& bytes = ProtobufEncoded();
    for (auto _ : state) {
        google::protobuf::io::ArrayInputStream array(bytes.data(), static_cast<int>(bytes.size()));
        google::protobuf::io::CodedInputStream in(&array);
        uint64_t sum = 0;
        for (const Value& x : values) {
            uint64_t v = 0;
            in.ReadVarint64(&v);
            sum += x.zigzag ? static_cast<uint64_t>(google::protobuf::internal::WireFormatLite::ZigZagDecode64(v)) : v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(values.size()));
}

void BM_EncodeNetWriteStream(benchmark::State& state) {
    const std::vector<Value>& values = Values();
    Tessarine::NetWriteStream out;
    // The exact final size is known from the earlier encoding, so the buffer need not grow while
    // timed.
    out.buffer.reserve(OurEncoded().size());
    for (auto _ : state) {
        out.buffer.clear();  // capacity stays, as protobuf's array does
        for (const Value& x : values) {
            if (x.zigzag)
                out.WriteInt64(static_cast<long long>(x.bits));
            else
                out.WriteUInt64(x.bits);
        }
        benchmark::DoNotOptimize(out.buffer.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(values.size()));
}

void BM_EncodeProtobuf(benchmark::State& state) {
    const std::vector<Value>& values = Values();
    // Allocated and zero-filled once outside the loop; each iteration overwrites it from the
    // start.
    std::vector<uint8_t> buffer(values.size() * 10);
    for (auto _ : state) {
        google::protobuf::io::ArrayOutputStream array(buffer.data(), static_cast<int>(buffer.size()));
        google::protobuf::io::CodedOutputStream out(&array);
        for (const Value& x : values) {
            out.WriteVarint64(x.zigzag ? google::protobuf::internal::WireFormatLite::ZigZagEncode64(
                                             static_cast<int64_t>(x.bits))
                                       : x.bits);
        }
        out.Trim();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(values.size()));
}

BENCHMARK(BM_DecodeNetReadStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeProtobuf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeNetWriteStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeProtobuf)->Unit(benchmark::kMillisecond);

}  // namespace codec_bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Besides checking, this builds the value list and both encodings before any benchmark runs.
    if (!codec_bench::CheckDecoders()) {
        std::printf("decoders disagree with the values\n");
        return 1;
    }
    std::printf("values: %zu, ours %zu bytes, protobuf %zu bytes\n", codec_bench::Values().size(),
                codec_bench::OurEncoded().size(), codec_bench::ProtobufEncoded().size());
    // The counter name must be the one SetItemsProcessed produces, or the reporter stores no
    // rates.
    RatioReporter reporter("items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The names must match the registered functions. Above 1 means ours is faster: 300 against 200
    // million values a second prints 1.500. A side left out by a filter gives 0.000.
    std::printf("ratio decode %.3f\n", reporter.Ratio("BM_DecodeNetReadStream", "BM_DecodeProtobuf"));
    std::printf("ratio encode %.3f\n", reporter.Ratio("BM_EncodeNetWriteStream", "BM_EncodeProtobuf"));
    return 0;
}
