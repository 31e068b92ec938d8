// Helpers the session's source files share: frames in and out, client text
// as a transcript line may show it, and text as a page may hold it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devserver/DevRewards.h"
#include "devserver/DevWorld.h"
#include "net/NetPacket.h"
#include "net/packets/WalletPackets.h"

namespace devserver {
namespace devsession_detail {

inline DevFrame SessionFrameOf(Tessarine::NetPacket& packet) {
    Tessarine::NetWriteStream out;
    if (!packet.WriteFrame(out)) return DevFrame();
    return DevFrame(out.buffer.begin(), out.buffer.end());
}

inline void PushFrame(std::vector<DevOutput>* out, DevFrame frame) {
    out->push_back(DevOutput());
    out->back().frame = std::move(frame);
}

// A client's text as it may appear in a transcript line: no control bytes
// (a newline would forge a line), and not too long.
inline std::string Printable(const kdx_singlebyte::XString& s) {
    const size_t c_MaxShown = 120;
    std::string text;
    const long n = s.GetLength();
    for (long i = 0; i < n && text.size() < c_MaxShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(s.c_str()[i]);
        text += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    if (static_cast<size_t>(n) > c_MaxShown) text += "...";
    return "\"" + text + "\"";
}

// Text as an XML attribute value or element text may hold it.
inline std::string XmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

template <class P>
bool ReadPacket(const uint8_t* frame, size_t length, P* packet) {
    Tessarine::NetReadStream in(frame, static_cast<unsigned long>(length));
    return packet->ReadStream(in);
}

// Goods given, shown over the town (79 of kind 2).
inline void PushItemsShown(std::vector<DevOutput>* out, const RewardItems& items) {
    Tessarine::NetPacket_AwardItemsShowTip show(79);
    show.showWhere = 2;
    for (const auto& item : items) {
        Tessarine::AwardItemNetDefine entry;
        entry.itemId = item.first;
        entry.count = item.second;
        show.items.push_back(entry);
    }
    PushFrame(out, SessionFrameOf(show));
}

}  // namespace devsession_detail

namespace devsessionsave_detail {
// DevSessionSave.cpp: an attribute of the snapshot's first element set to
// `value`, added where the element lacks it.
void SetSnapshotValue(std::string* xml, const char* name, const std::string& value);
}  // namespace devsessionsave_detail
}  // namespace devserver
