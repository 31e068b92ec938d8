/*
 * Feeds hand-built byte frames into NetDispatch and checks which packets reach its selection by
 * id, in what order, and how many answers are counted. Helpers build plain frames and
 * zlib-compressed merged packets, which can carry further frames or further merged packets.
 * RecordingDispatch stands in for the real receiver: it overrides the virtual selection and the
 * list replies, notes what arrives, and otherwise lets the base class work. Game frames and
 * server-list frames enter through separate callbacks, and the tests check that the two do not
 * mix. The last group covers handlers registered by id, which live in static state and must be
 * removed after a test.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "net/NetDispatch.h"
#include "net/TcpClient.h"

using namespace Tessarine;

namespace netdispatch_test {

typedef std::vector<unsigned char> ByteVec;

// The header is the id and then the frame length, both two bytes with the low byte first. The
// length counts the four header bytes, so it is patched in once the payload is attached: id 52
// with payload {1, 2, 3} gives 52, 0, 7, 0, 1, 2, 3.
ByteVec Frame(unsigned short id, const ByteVec& payload) {
    ByteVec f = {static_cast<unsigned char>(id & 0xFF), static_cast<unsigned char>(id >> 8), 0, 0};
    f.insert(f.end(), payload.begin(), payload.end());
    f[2] = static_cast<unsigned char>(f.size() & 0xFF);
    f[3] = static_cast<unsigned char>(f.size() >> 8);
    return f;
}

// Joins the parts back to back with no separator, so a reader can find the next frame only through
// the length in each header.
ByteVec Cat(std::initializer_list<ByteVec> parts) {
    ByteVec out;
    for (const ByteVec& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A merged packet over `inner`; declared < 0 writes the true size.
ByteVec Merged(const ByteVec& inner, long declared = -1) {
    // zsize goes in as the capacity and comes back as the number of bytes written. The buffer must
    // be shrunk to it, or unused bytes would follow the zlib stream in the frame.
    uLongf zsize = compressBound(static_cast<uLong>(inner.size()));
    ByteVec z(zsize);
    EXPECT_EQ(compress(z.data(), &zsize, inner.data(), static_cast<uLong>(inner.size())), Z_OK);
    z.resize(zsize);
    // The payload starts with the inflated size in two bytes, low byte first, ahead of the stream.
    // A false size lets a test check the declared value apart from the data.
    unsigned long n = declared < 0 ? inner.size() : static_cast<unsigned long>(declared);
    ByteVec payload = {static_cast<unsigned char>(n & 0xFF), static_cast<unsigned char>((n >> 8) & 0xFF)};
    payload.insert(payload.end(), z.begin(), z.end());
    return Frame(1, payload);
}

// The bytes are copied because the stream points into a buffer this record does not own. They
// include the four-byte header, so they compare directly with what Frame returns.
struct Seen {
    unsigned short id;
    ByteVec frame;
    bool handled;
};

// Records what reaches the selection by id, the heartbeat and the list replies.
class RecordingDispatch : public NetDispatch {
public:
    // The delegate captures this, so a copied or moved recorder would still count into the first
    // object. Tests keep each recorder as a local and never copy it.
    RecordingDispatch() {
        OnServerMsgReturn = KDX::Delegate<void()>([this] { ++heartbeats; });
    }

    // The cast is needed because the callback takes a mutable pointer. Some tests send the same
    // frame twice, so its bytes have to stay unchanged by the dispatch.
    void Game(const ByteVec& frame) {
        onReceiveClientData(nullptr, const_cast<unsigned char*>(frame.data()),
                            static_cast<long>(frame.size()));
    }
    void List(const ByteVec& frame) {
        onReceiveSvrlistData(nullptr, const_cast<unsigned char*>(frame.data()),
                             static_cast<long>(frame.size()));
    }
    std::vector<unsigned short> Ids() const {
        std::vector<unsigned short> ids;
        for (const Seen& s : seen) ids.push_back(s.id);
        return ids;
    }

    int heartbeats = 0;
    std::vector<Seen> seen;
    std::vector<std::string> listCalls;

protected:
    bool DispatchGamePacket(Iocp::Android::TcpClient* client, unsigned short id,
                            const NetReadStream& stream) override {
        // The entry is added before the base call so that a merged packet is listed ahead of the
        // frames it contains. Those frames append to the vector while the base call runs, which
        // can move its storage and change the last element. An index stays valid where a reference
        // or back() would not.
        const size_t at = seen.size();
        seen.push_back({id, ByteVec(stream.data, stream.data + stream.size), false});
        bool handled = NetDispatch::DispatchGamePacket(client, id, stream);
        seen[at].handled = handled;
        return handled;
    }
    void OnSvrlistError(Iocp::Android::TcpClient*, NetPacket_IntString& p) override {
        listCalls.push_back("error " + std::to_string(p.n1) + " " + p.str1.c_str());
    }
    void OnSvrlistServers(Iocp::Android::TcpClient*, NetPacket_ListGameServer& p) override {
        listCalls.push_back("servers " + std::to_string(p.servers.size()));
    }
};

// Merged packets nested `levels` deep around `inner`.
ByteVec Nested(int levels, const ByteVec& inner) {
    ByteVec f = inner;
    for (int i = 0; i < levels; ++i) f = Merged(f);
    return f;
}

// Id 3 reaches the selection and comes back unhandled, while the five ids in the loop stop
// earlier. The heartbeat still rises for them, from 1 to 6, so counting an answer does not depend
// on the id.
TEST(NetDispatchGame, IdsWithoutHandlerAreIgnoredButCountAsAnswers) {
    RecordingDispatch d;
    d.Game(Frame(3, {}));
    EXPECT_EQ(d.heartbeats, 1);
    ASSERT_EQ(d.seen.size(), 1u);
    EXPECT_FALSE(d.seen[0].handled);

    // 0, 397 and above never reach the selection.
    for (unsigned short id : {0, 397, 398, 400, 65535}) d.Game(Frame(id, {1, 2}));
    EXPECT_EQ(d.heartbeats, 6);
    EXPECT_EQ(d.seen.size(), 1u);

    // A frame shorter than its header is still an answer, and nothing more.
    const ByteVec stub = {5, 0, 3};
    d.Game(stub);
    EXPECT_EQ(d.heartbeats, 7);
    EXPECT_EQ(d.seen.size(), 1u);
}

TEST(NetDispatchGame, BindsAsTheClientsReceiveDelegates) {
    RecordingDispatch d;
    // The delegates name the base class methods but are bound to the recorder. The virtual
    // overrides must still run, which the recorded ids and list call prove.
    Iocp::Android::TcpClient::EventDelegate game(&d, &NetDispatch::onReceiveClientData);
    Iocp::Android::TcpClient::EventDelegate list(&d, &NetDispatch::onReceiveSvrlistData);
    ByteVec merged = Merged(Frame(52, {1}));
    game(nullptr, merged.data(), static_cast<long>(merged.size()));
    ByteVec error = Frame(9, {0x02, 0x00});
    list(nullptr, error.data(), static_cast<long>(error.size()));
    EXPECT_EQ(d.Ids(), (std::vector<unsigned short>{1, 52}));
    EXPECT_EQ(d.listCalls, (std::vector<std::string>{"error -1 "}));
}

TEST(NetDispatchGame, MergedFramesArriveInOrderEachCounted) {
    const ByteVec a = Frame(52, {1, 2, 3});
    const ByteVec b = Frame(60, {});
    const ByteVec c = Frame(3, {9});
    RecordingDispatch d;
    d.Game(Merged(Cat({a, b, c})));
    // The merged packet comes first, then its contents in wire order. That makes four heartbeats:
    // one for the wrapper and one for each of the three inner frames.
    EXPECT_EQ(d.Ids(), (std::vector<unsigned short>{1, 52, 60, 3}));
    EXPECT_TRUE(d.seen[0].handled);
    EXPECT_EQ(d.seen[1].frame, a);
    EXPECT_EQ(d.seen[2].frame, b);
    EXPECT_EQ(d.seen[3].frame, c);
    EXPECT_EQ(d.heartbeats, 4);
}

TEST(NetDispatchGame, MergedWalkStopsAndSkips) {
    const ByteVec a = Frame(52, {1, 2, 3});
    const ByteVec b = Frame(60, {7});
    const ByteVec c3 = Frame(61, {1, 2, 3, 4});
    // The header of c3 still announces 8 bytes while 6 are left, so the walk must end without
    // delivering it.
    const ByteVec partial(c3.begin(), c3.end() - 2);
    struct Case {
        const char* label;
        ByteVec inner;
        std::vector<unsigned short> ids;
    };
    // A length below the four header bytes gives no usable step to the next frame, so the walk
    // ends there and b is lost. An id out of range still has a good length, so that frame is
    // stepped over and b arrives.
    const Case cases[] = {
        {"partial last frame", Cat({a, b, partial}), {1, 52, 60}},
        {"partial last header", Cat({a, b, {61, 0}}), {1, 52, 60}},
        {"length 0 stops the walk", Cat({a, {5, 0, 0, 0}, b}), {1, 52}},
        {"length 3 stops the walk", Cat({a, {5, 0, 3, 0, 0}, b}), {1, 52}},
        {"id above 397 is skipped", Cat({a, Frame(500, {1}), b}), {1, 52, 60}},
        {"id 397 is ignored", Cat({a, Frame(397, {1}), b}), {1, 52, 60}},
        {"empty", {}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingDispatch d;
        d.Game(Merged(c.inner));
        EXPECT_EQ(d.Ids(), c.ids);
    }
}

TEST(NetDispatchGame, NestedMergedPacketsUpToTheDepthLimit) {
    const ByteVec a = Frame(52, {4});
    const ByteVec b = Frame(60, {5});
    RecordingDispatch nested;
    nested.Game(Merged(Cat({Merged(a), b})));
    // Contents are delivered depth first: the inner merged packet is opened, and its 52 delivered,
    // before its sibling 60 is looked at.
    EXPECT_EQ(nested.Ids(), (std::vector<unsigned short>{1, 1, 52, 60}));
    EXPECT_EQ(nested.heartbeats, 4);

    RecordingDispatch deepest;
    deepest.Game(netdispatch_test::Nested(NetDispatch::c_MaxMergedDepth, a));
    // Four merged packets precede 52, so the limit is 4 and the outermost packet counts towards
    // it.
    EXPECT_EQ(deepest.Ids(), (std::vector<unsigned short>{1, 1, 1, 1, 52}));

    // One level more: the innermost merged packet is dropped unopened.
    RecordingDispatch tooDeep;
    tooDeep.Game(netdispatch_test::Nested(NetDispatch::c_MaxMergedDepth + 1, a));
    EXPECT_EQ(tooDeep.Ids(), (std::vector<unsigned short>{1, 1, 1, 1, 1}));

    // The depth is back at zero afterwards.
    tooDeep.seen.clear();
    tooDeep.Game(Merged(a));
    EXPECT_EQ(tooDeep.Ids(), (std::vector<unsigned short>{1, 52}));
}

TEST(NetDispatchGame, BrokenMergedPacketsDeliverNothing) {
    const ByteVec inner = Cat({Frame(52, {1, 2, 3}), Frame(60, {})});
    ByteVec corrupt = Merged(inner);
    // A zlib stream ends in a four-byte checksum, and the third byte from the end lies inside it.
    // The data before it inflates correctly, yet none of it may be delivered.
    corrupt[corrupt.size() - 3] ^= 0x5A;  // breaks the checksum
    ByteVec truncated = Merged(inner);
    truncated.resize(truncated.size() - 5);
    // The header length is corrected so that the frame is well formed and only the zlib stream is
    // cut. Patching the low byte is enough because this frame is far shorter than 256 bytes.
    truncated[2] = static_cast<unsigned char>(truncated.size());
    struct Case {
        const char* label;
        ByteVec frame;
    };
    // In each case the wrapper itself is still recorded and counted once. The inner data is 7 + 4
    // = 11 bytes, so the size declared too small is 10.
    const Case cases[] = {
        {"corrupt stream", corrupt},
        {"truncated stream", truncated},
        {"declared size too small", Merged(inner, static_cast<long>(inner.size()) - 1)},
        {"not zlib at all", Frame(1, {7, 0, 'h', 'e', 'l', 'l', 'o'})},
        {"no size field", Frame(1, {7})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingDispatch d;
        d.Game(c.frame);
        EXPECT_EQ(d.Ids(), (std::vector<unsigned short>{1}));
        EXPECT_EQ(d.heartbeats, 1);
    }
    // A declared size larger than the data is fine: the produced length counts.
    RecordingDispatch roomy;
    roomy.Game(Merged(inner, static_cast<long>(inner.size()) + 100));
    EXPECT_EQ(roomy.Ids(), (std::vector<unsigned short>{1, 52, 60}));
}

TEST(NetDispatchGame, DecompressedBytesPerSocketFrameAreBounded) {
    // Siblings that each inflate to one full-size frame from a few bytes.
    const ByteVec big = Frame(52, ByteVec(65535 - 4, 0));
    // 65535 is the largest length the two-byte header field can hold. The payload is all zeros, so
    // it compresses to a tiny fraction of that.
    const ByteVec bomb = Merged(big);
    ByteVec siblings;
    const int count = 20;
    for (int i = 0; i < count; ++i) siblings.insert(siblings.end(), bomb.begin(), bomb.end());
    const ByteVec outer = Merged(siblings);

    RecordingDispatch d;
    d.Game(outer);
    // Inflating the outer packet uses up siblings.size() bytes of the budget first. What remains
    // is divided by the full frame size and rounded down, because a sibling that no longer fits
    // delivers nothing.
    const unsigned long budgetLeft = NetDispatch::c_MaxMergedBytesPerFrame - siblings.size();
    const size_t opened = budgetLeft / big.size();
    // If the budget covered all 20 siblings, the limit would never be reached and the test would
    // prove nothing. Raise count if the constant grows.
    ASSERT_LT(opened, static_cast<size_t>(count));
    size_t delivered = 0;
    for (const auto& s : d.seen) delivered += s.id == 52;
    EXPECT_EQ(delivered, opened);
    // Every sibling still counted as an answer.
    EXPECT_EQ(d.heartbeats, static_cast<int>(1 + count + opened));

    // The next frame from the socket has a fresh budget.
    d.seen.clear();
    d.Game(outer);
    delivered = 0;
    for (const auto& s : d.seen) delivered += s.id == 52;
    EXPECT_EQ(delivered, opened);
}

TEST(NetDispatchSvrlist, OnlyErrorAndServerListAreHandled) {
    RecordingDispatch d;
    // None of these ids causes a list reply. Id 1 is included because the list connection does not
    // open merged packets.
    d.List(Frame(6, {0x02, 0x04}));
    d.List(Frame(10, ByteVec(8, 0)));
    d.List(Frame(400, {}));
    d.List(Frame(1, {}));
    EXPECT_TRUE(d.listCalls.empty());

    // 0x0c holds 6, the zigzag form of 3, and 0x04 holds the text length 2, which gives "error 3
    // no".
    d.List(Frame(9, {0x0c, 0x04, 'n', 'o'}));
    NetPacket_ListGameServer list(8);
    list.servers.resize(2);
    NetWriteStream w;
    ASSERT_TRUE(list.WriteFrame(w));
    d.List(ByteVec(w.buffer.begin(), w.buffer.end()));
    // A reply whose count runs past the frame is dropped.
    d.List(Frame(8, {0, 0, 5, 0, 0, 0}));
    EXPECT_EQ(d.listCalls, (std::vector<std::string>{"error 3 no", "servers 2"}));
    // No heartbeat on the list connection, and nothing reaches the game selection.
    EXPECT_EQ(d.heartbeats, 0);
    EXPECT_TRUE(d.seen.empty());
}

// Handlers registered by the libraries above the network.
std::vector<int> g_registeredValues;
// A handler passed as a template argument has to be a plain function, so it cannot reach a fixture
// member and records into a global instead.
void RecordIntPacket(Iocp::Android::TcpClient*, NetPacket_Int& p) { g_registeredValues.push_back(p.n1); }

ByteVec IntFrame(unsigned short id, int value) {
    NetPacket_Int p(id);
    p.n1 = value;
    NetWriteStream out;
    EXPECT_TRUE(p.WriteFrame(out));
    return ByteVec(out.buffer.begin(), out.buffer.end());
}

// Handlers are registered through static calls and outlive the dispatch object, so one left behind
// would affect later tests. TearDown also runs after a failed ASSERT. A test that registers
// another id must add it to the list there.
class NetDispatchRegistered : public ::testing::Test {
protected:
    void SetUp() override { g_registeredValues.clear(); }
    void TearDown() override {
        for (unsigned short id : {50, 6}) NetDispatch::SetGamePacketHandler(id, nullptr);
    }
};

TEST_F(NetDispatchRegistered, RegisteredIdsAreReadAndHandledOnlyWhenTheyRead) {
    ASSERT_TRUE(NetDispatch::SetGamePacketHandler(50, &NetDispatch::ReadThen<NetPacket_Int, &RecordIntPacket>));
    RecordingDispatch d;
    d.Game(IntFrame(50, 7));
    d.Game(Frame(50, {}));  // nothing to read: the function is not called
    d.Game(Merged(IntFrame(50, -2)));
    EXPECT_EQ(g_registeredValues, (std::vector<int>{7, -2}));
    // Three calls give four entries because the merged packet adds its own before the inner 50.
    // The empty frame at index 1 counts as handled although its function did not run.
    ASSERT_EQ(d.seen.size(), 4u);
    EXPECT_TRUE(d.seen[0].handled);
    EXPECT_TRUE(d.seen[1].handled);

    // Removed again: the id is unhandled.
    NetDispatch::SetGamePacketHandler(50, nullptr);
    d.Game(IntFrame(50, 7));
    EXPECT_FALSE(d.seen.back().handled);
    EXPECT_EQ(g_registeredValues.size(), 2u);
}

TEST_F(NetDispatchRegistered, BuiltInCasesComeFirstAndIdsAreBounded) {
    // A registration for a built-in id never runs.
    NetDispatch::SetGamePacketHandler(6, &NetDispatch::ReadThen<NetPacket_Int, &RecordIntPacket>);
    RecordingDispatch d;
    d.Game(IntFrame(6, 3));
    EXPECT_TRUE(g_registeredValues.empty());
    // These ids never reach the selection, so registration reports failure and leaves nothing
    // behind to look up.
    for (unsigned short id : {0, 397, 65535}) {
        EXPECT_FALSE(NetDispatch::SetGamePacketHandler(id, &NetDispatch::ReadThen<NetPacket_Int, &RecordIntPacket>));
        EXPECT_EQ(NetDispatch::GetGamePacketHandler(id), nullptr);
    }
}

}  // namespace netdispatch_test
