// Reads the input as configuration templates and names (fields split at
// NUL bytes) and builds every visit log line, the visit scene's text, the
// meeting step and the rewritten talks of a five-talk animation; checks that
// the talks come back unchanged once restored.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/VIUnknown.h"
#include "cocos2d/CCCommon.h"
#include "subject/CFamousPersonSubject.h"
#include "tables/FamousAttribute.h"
#include "tables/MissionAttribute.h"
#include "ui/screens/hero/FamousVisitTexts.h"

namespace famous_texts_fuzz {

using kdx_singlebyte::XString;

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The order is part of the input layout: fields 0 to 15 fill these keys in turn, and the names,
// numbers and talks follow from field 16. Inserting or moving a key shifts the meaning of existing
// corpus inputs.
const char* const kKeys[] = {
    "Record/talk0/words0",          "Record/talk1/words1",           "Record/talk2/words2",
    "Record/talk3/words3",          "Record/talk4/words4",           "Record/talk5/words5",
    "Visit/famousget/talk/Words0",  "Visit/famousget/talk1/Words1",  "Visit/famoussuccess/talk/Words0",
    "Visit/famoussuccess/talk1/Words1", "Visit/famoussuccess/talk3/Words3", "Visit/famousfail/talk/Words0",
    "Visit/famousfail/talk1/Words1", "VisitScene/talk0/famous0",      "VisitScene/talk1/famous1",
    "VisitScene/talk2/famous2",
};

std::vector<std::string> Split(const uint8_t* data, size_t size) {
    // Starts with one empty field, so empty input gives one field, and "a" followed by a NUL gives
    // two, "a" and an empty one. No field holds a NUL, so c_str() later passes each one whole.
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            fields.emplace_back();
        } else {
            fields.back() += static_cast<char>(data[i]);
        }
    }
    return fields;
}

// Folds all bytes into a number instead of parsing digits, so any field gives a value: empty gives
// 0, "A" gives 65 and "AB" gives 65 * 31 + 66 = 2081. Long fields wrap modulo 2^32, which is
// defined for unsigned arithmetic.
uint32_t Number(const std::string& field) {
    uint32_t n = 0;
    for (unsigned char c : field) n = n * 31u + c;
    return n;
}

}  // namespace famous_texts_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace famous_texts_fuzz;
    using namespace Tessarine::famous_visit_texts;
    // The static initialiser installs the silent log handler on the first input only; the comma
    // expression exists to give the variable a value.
    static bool quiet = (cocos2d::CCSetLogHandler([](const char*) {}), true);
    (void)quiet;
    const std::vector<std::string> fields = Split(data, size);
    // Fields past the end of the input read as empty, so a short input still runs every step
    // below.
    auto field = [&](size_t i) { return i < fields.size() ? fields[i] : std::string(); };

    std::map<std::string, XString> texts;
    size_t next = 0;
    for (const char* key : kKeys) texts[key] = XString(field(next++).c_str());
    // Holds texts by reference, so the map must outlive every call that takes config. An unknown
    // key yields an empty string, as a missing template would.
    const ConfigLookup config = [&texts](const char* key) {
        auto found = texts.find(key);
        return found == texts.end() ? XString() : found->second;
    };

    REF<Tessarine::FamousAttribute> visitor;
    visitor.CreateInstance(Tessarine::_Ctor());
    REF<Tessarine::FamousAttribute> met;
    met.CreateInstance(Tessarine::_Ctor());
    // Each read advances next in its own statement, which fixes the order in which fields are
    // consumed; the talks take the last five, 26 to 30.
    visitor->Name = field(next++).c_str();
    visitor->ICONWAYS = field(next++).c_str();
    visitor->Relation = Number(field(next++));
    met->Name = field(next++).c_str();
    met->ICONWAYS = field(next++).c_str();
    met->Relation = Number(field(next++));
    met->nStateValue[0] = Number(field(next++));
    const std::string itemName = field(next++);
    const uint32_t relation = Number(field(next++));
    const uint32_t amount = Number(field(next++));

    for (uint32_t type = 0; type < 5; ++type)
        for (uint32_t result = 0; result < 4; ++result) {
            Tessarine::VisitEventInfo entry;
            entry.nEvent = type;
            entry.nSuccess = result;
            entry.nMoney = amount;
            // Every type and result pair is built twice, first with the met person and an item
            // name, the flag being true for results 1 and 3, then with both pointers null.
            VisitLogLine(entry, visitor.get(), met.get(), itemName.c_str(), (result & 1) != 0, config);
            VisitLogLine(entry, visitor.get(), nullptr, nullptr, false, config);
        }
    VisitSceneText(*visitor, XString(itemName.c_str()), config);
    for (bool acquainted : {false, true}) {
        const MeetStep step = VisitMeetStep(*visitor, *met, relation, acquainted);
        // A value differs from itself only when it is NaN, so this rejects NaN at either end and a
        // negative start.
        if (step.from < 0.0f || step.from != step.from || step.to != step.to) Fail("step out of range");
    }

    REF<Tessarine::MissionAnimateAttribute> script;
    script.CreateInstance(Tessarine::_Ctor());
    for (int i = 0; i < 5; ++i) {
        Tessarine::MissionAnimateAttribute_SingleTalk talk;
        talk.Words = field(next++).c_str();
        // Fixed, non-empty Head and Name values let the comparison below notice a rewrite of them
        // that was not undone.
        talk.Head = "black";
        talk.Name = "n";
        script->talks.push_back(talk);
    }
    // A separate copy, taken before any rewriting, to compare against after each round.
    const std::vector<Tessarine::MissionAnimateAttribute_SingleTalk> before = script->talks;
    for (unsigned int result = 0; result < 3; ++result) {
        TalkBackup backup;
        // Saving has to come before the rewrite and restoring after it, so that each result starts
        // from the original talks and not from those of the previous round.
        backup.save(script.get());
        RewriteVisitTalks(*script, result, *visitor, *met, config);
        backup.restore();
        for (size_t i = 0; i < before.size(); ++i)
            if (script->talks[i].Words != before[i].Words || script->talks[i].Head != before[i].Head ||
                script->talks[i].Name != before[i].Name)
                Fail("talks not restored");
    }
    return 0;
}
