// The main scene's text commands and the treasure bowl's winner list from
// arbitrary text. The whole input is read both ways. Checks that a command is
// accepted only with its words and numbers, that its numbers are finite and
// within the int range, and that every winner the list gives has a name
// without a separator.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/XString.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/main/NewbieActivityTreasureBowlLayer.h"

namespace world_command_fuzz {

const size_t kMaxInput = 8192;

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

bool InIntRange(float v) {
    return std::isfinite(v) && v >= -2147483648.0f && v <= 2147483648.0f;
}

void CheckCommand(const std::string& text) {
    using Tessarine::WorldCommand;
    WorldCommand command;
    const bool accepted = WorldCommand::Parse(text.c_str(), command);
    if (!accepted) {
        if (command.kind != WorldCommand::Kind_None) Fail("a refused command kept its kind");
        return;
    }
    if (command.numbers < 0 || command.numbers > 4) Fail("number count out of range");
    switch (command.kind) {
        case WorldCommand::Kind_Talk:
        case WorldCommand::Kind_Goto:
            if (command.numbers < 2) Fail("a talk or goto without both coordinates");
            break;
        case WorldCommand::Kind_World:
            if (command.mapName.IsEmpty() || command.npcGuid.IsEmpty()) Fail("a world command without its words");
            break;
        default:
            Fail("accepted without a kind");
    }
    if (command.kind == WorldCommand::Kind_Goto && command.numbers > 2) Fail("goto read more than x and y");
    if (command.numbers >= 1 && !InIntRange(command.x)) Fail("x out of range");
    if (command.numbers >= 2 && !InIntRange(command.y)) Fail("y out of range");
    if (command.numberWord.Find(' ') >= 0 || command.npcGuid.Find(' ') >= 0 || command.mapName.Find(' ') >= 0)
        Fail("a word holds a blank");
}

void CheckRecords(const uint8_t* data, size_t size) {
    const kdx_singlebyte::XString list(reinterpret_cast<const char*>(data), static_cast<long>(size));
    const std::vector<std::pair<kdx_singlebyte::XString, int>> winners =
        Tessarine::NewbieActivityTreasureBowlLayer::ParseRecordList(list);
    if (winners.size() > size / 2 + 1) Fail("more winners than entries");
    for (const std::pair<kdx_singlebyte::XString, int>& winner : winners)
        if (winner.first.Find(';') >= 0 || winner.first.Find(',') >= 0) Fail("a name holds a separator");
}

}  // namespace world_command_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > world_command_fuzz::kMaxInput) return 0;
    world_command_fuzz::CheckCommand(std::string(reinterpret_cast<const char*>(data), size));
    world_command_fuzz::CheckRecords(data, size);
    return 0;
}
