// Reads the input as a mail's attachment text and as chat traffic: a name
// and a message cut into the chat window's and the ticker's lines. Checks
// that attachments have positive counts, that the cut lines are the text's
// own bytes in order (line breaks dropped).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/XString.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCImage.h"
#include "ui/screens/social/CMailBoxLayer.h"
#include "ui/screens/social/ChatLayer.h"
#include "ui/screens/social/ChatLines.h"
#include "ui/screens/social/MainScreenChatLayer.h"
#include "unit/QMChat.h"

namespace chat_mail_fuzz {

const char* const kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const int kSize = 20;

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The lines must be the text's bytes in order, with only line breaks
// between them.
void CheckCut(const std::string& text, long width) {
    const std::vector<Tessarine::ChatLines::Line> lines =
        Tessarine::ChatLines::Cut(text.c_str(), kFont, kSize, width);
    const std::string bytes(text.c_str());  // up to the first zero, as the cut reads it
    size_t at = 0;
    for (const Tessarine::ChatLines::Line& line : lines) {
        const std::string piece(line.text.c_str(), static_cast<size_t>(line.text.GetLength()));
        // Only line breaks lie between lines (a broken UTF-8 byte may take
        // the one after it into its line).
        while (bytes.compare(at, piece.size(), piece) != 0) {
            if (at >= bytes.size() || (bytes[at] != '\r' && bytes[at] != '\n'))
                Fail("a line is not the next bytes of the text");
            ++at;
        }
        at += piece.size();
    }
    if (at > bytes.size()) Fail("the lines run past the text");
}

}  // namespace chat_mail_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace chat_mail_fuzz;
    static bool quiet = (cocos2d::CCSetLogHandler([](const char*) {}), true);
    (void)quiet;
    if (size < 3) return 0;
    const unsigned char vip = data[0] % 13;
    const long width = 20 + static_cast<long>(data[1]) * 4;
    const Tessarine::ChatType type = static_cast<Tessarine::ChatType>(data[2] % 5);
    const std::string rest(reinterpret_cast<const char*>(data) + 3, size - 3);
    const size_t cut = rest.find('\x01');
    const std::string name = cut == std::string::npos ? std::string() : rest.substr(0, cut);
    const std::string text = cut == std::string::npos ? rest : rest.substr(cut + 1);

    std::vector<std::pair<_GUID, int>> attachments;
    const bool any = Tessarine::CMailBoxLayer::serializeTipParam(kdx_singlebyte::XString(text.c_str()), attachments);
    if (any != !attachments.empty()) Fail("the attachment result disagrees with the list");
    for (const auto& item : attachments)
        if (item.second <= 0) Fail("an attachment without a positive count");

    const kdx_singlebyte::XString message(text.c_str());
    const unsigned spaces = Tessarine::ChatLines::BadgeSpaces(kFont, kSize);
    const bool own = !name.empty() && (data[0] & 0x80) != 0;
    const kdx_singlebyte::XString line = Tessarine::ChatLayer::ComposeLine(
        type, Tessarine::c_vMsgNames[type % Tessarine::ChatType_Count], spaces, vip, own, message);
    CheckCut(line.c_str(), width);
    const kdx_singlebyte::XString ticker =
        Tessarine::MainScreenChatLayer::ComposeText(message, type, (data[1] & 1) != 0, vip, own);
    const kdx_singlebyte::XString first = Tessarine::ChatLines::FirstLine(ticker.c_str(), kFont, kSize, width);
    if (first.GetLength() > ticker.GetLength()) Fail("the ticker's line is longer than its text");
    CheckCut(name, width);
    return 0;
}
