/*
 * Turns visit results and configuration templates into display text, and rewrites and later
 * restores the talks of a shared animation script. Log lines, the first two scene lines and the
 * talk words pass through Fill, which fetches a template by key, and FormatTemplate, which checks
 * its conversions before Print hands it to snprintf. The third scene line is appended unformatted,
 * and the meeting step uses a fixed format. TalkBackup alone keeps state between calls: its save()
 * has to run before RewriteVisitTalks and its restore() once the rewritten talks are done with.
 */
#include "ui/screens/hero/FamousVisitTexts.h"

#include <climits>
#include <cstdio>
#include <string>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCCommon.h"
#include "subject/CFamousPersonSubject.h"
#include "tables/FamousAttribute.h"
#include "tables/MissionAttribute.h"

namespace Tessarine {
namespace famous_visit_texts {

namespace detail {

using kdx_singlebyte::XString;

// Log line templates: (V, F, F), (V, F), (V, amount, item), (V), (V, amount).
const char* const kMeetTalkKey = "Record/talk1/words1";
const char* const kRecruitTalkKey = "Record/talk5/words5";
const char* const kFailTalkKey = "Record/talk0/words0";
const char* const kGoodsTalkKey = "Record/talk2/words2";
const char* const kNothingTalkKey = "Record/talk3/words3";
const char* const kLossTalkKey = "Record/talk4/words4";

const char* const kSceneKeys[] = {"VisitScene/talk0/famous0", "VisitScene/talk1/famous1",
                                  "VisitScene/talk2/famous2"};
const char* const kLineEnd = "\r\n";
const char* const kStepFormat = "%d/%d";

// Talk templates of the result animation by result: words of talks 0 and 1,
// and for a second meeting the words of talk 3.
const char* const kRecruitWords[] = {"Visit/famousget/talk/Words0", "Visit/famousget/talk1/Words1"};
const char* const kMeetWords[] = {"Visit/famoussuccess/talk/Words0", "Visit/famoussuccess/talk1/Words1",
                                  "Visit/famoussuccess/talk3/Words3"};
const char* const kFailWords[] = {"Visit/famousfail/talk/Words0", "Visit/famousfail/talk1/Words1"};
const char* const kHeroHead = "hero";

const char* const kRefusedLog = "famous visit text [%s] refused: its conversions are not %s";

enum VisitType : unsigned int { kMeeting = 0, kGoods = 1, kNothing = 2, kLoss = 3 };
// The two users treat unlisted values differently: RewriteVisitTalks takes anything but 1 and 2 as
// failed, while VisitLogLine takes only 0 as failed and gives other values the meeting icon.
enum Result : unsigned int { kFailed = 0, kRecruited = 1, kMet = 2 };
enum Icon : int { kMeetIcon = 2, kFailIcon = 3, kGoodsIcon = 4, kNothingIcon = 5, kLossIcon = 6 };

// Clamps instead of truncating, because the value is passed to a "%d" conversion, which takes an
// int: 3000000000 prints as 2147483647 where int has 32 bits.
int ToInt(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Walks kinds, appending each argument with its own type, and prints once
// every argument is in place (at most three).
template <class... A>
XString Print(const char* format, const char* kinds, const std::vector<XString>& texts,
              const std::vector<long long>& numbers, size_t text, size_t number, A... args) {
    if (*kinds == '\0') {
        // The first snprintf only measures. Its result leaves out the terminating zero, so the
        // buffer gets one byte more and is cut back after the second call. A size of 0 or an error
        // gives an empty text.
        const int size = std::snprintf(nullptr, 0, format, args...);
        if (size <= 0) return XString();
        std::string out(static_cast<size_t>(size) + 1, '\0');
        std::snprintf(&out[0], out.size(), format, args...);
        out.resize(static_cast<size_t>(size));
        return XString(out.c_str());
    }
    // The compile-time bound ends the template recursion; without it each instantiation would need
    // another with one more argument. Three are enough because FormatTemplate refuses longer
    // kinds.
    if constexpr (sizeof...(A) < 3) {
        if (*kinds == 's') {
            // Texts and numbers have separate positions: kinds "sds" takes texts[0], numbers[0],
            // texts[1]. An argument missing from its list becomes "" or 0 instead of a read past
            // the end.
            const char* value = text < texts.size() ? texts[text].c_str() : "";
            return Print(format, kinds + 1, texts, numbers, text + 1, number, args..., value);
        }
        const int value = number < numbers.size() ? ToInt(numbers[number]) : 0;
        return Print(format, kinds + 1, texts, numbers, text, number + 1, args..., value);
    }
    return XString();
}

XString Name(const FamousAttribute* record) { return record ? record->Name : XString(); }

XString Fill(const ConfigLookup& config, const char* key, const char* kinds, const std::vector<XString>& texts,
             const std::vector<long long>& numbers = std::vector<long long>()) {
    // Calling an empty std::function would throw, so an unset lookup counts as an empty template
    // and yields an empty text.
    return FormatTemplate(key, config ? config(key) : XString(), kinds, texts, numbers);
}

}  // namespace detail

ConfigLookup AppConfig() {
    return [](const char* key) {
        // The application is looked up at each call, not when the lookup is made, so a lookup
        // created early still works once the application exists.
        AppDelegate* app = sharedAppDelegate();
        return app ? app->getConfig().FindAttribValueEx(key) : kdx_singlebyte::XString();
    };
}

kdx_singlebyte::XString FormatTemplate(const char* key, const kdx_singlebyte::XString& format, const char* kinds,
                                       const std::vector<kdx_singlebyte::XString>& texts,
                                       const std::vector<long long>& numbers) {
    using namespace detail;
    if (!kinds || std::char_traits<char>::length(kinds) > 3) return XString();
    std::string expected;
    for (const char* k = kinds; *k; ++k) {
        if (*k != 's' && *k != 'd') return XString();
        // Builds the conversion list that the template has to match: kinds "sds" becomes "%s%d%s".
        expected += *k == 's' ? "%s" : "%d";
    }
    // A missing template returns here, before the check, and so leaves no log line.
    if (format.IsEmpty()) return XString();
    // Has to pass before Print runs: snprintf with conversions that do not fit its arguments is
    // undefined behaviour, and the template is configuration data.
    if (!__language_format_conversions_match(expected.c_str(), format.c_str())) {
        cocos2d::CCLog(kRefusedLog, key ? key : "", expected.c_str());
        return XString();
    }
    return Print(format.c_str(), kinds, texts, numbers, 0, 0);
}

LogLine VisitLogLine(const VisitEventInfo& entry, const FamousAttribute* visitor, const FamousAttribute* met,
                     const char* itemName, bool visitorAcquainted, const ConfigLookup& config) {
    using namespace detail;
    LogLine line;
    if (!visitor) return line;
    const XString v = visitor->Name;
    switch (entry.nEvent) {
        case kMeeting:
            // Both outcomes of a meeting name the met person, so without that record the line has
            // neither icon nor text.
            if (!met) return line;
            if (entry.nSuccess == kFailed) {
                line.icon = kFailIcon;
                line.text = Fill(config, kFailTalkKey, "ss", {v, met->Name});
            } else {
                // The icon is set before the text is chosen, so a recruiting result whose visitor
                // is not acquainted shows the icon with an empty text.
                line.icon = kMeetIcon;
                if (entry.nSuccess == kMet)
                    line.text = Fill(config, kMeetTalkKey, "sss", {v, met->Name, met->Name});
                else if (entry.nSuccess == kRecruited && visitorAcquainted)
                    line.text = Fill(config, kRecruitTalkKey, "sss", {v, met->Name, met->Name});
            }
            break;
        case kGoods:
            line.icon = kGoodsIcon;
            if (itemName) line.text = Fill(config, kGoodsTalkKey, "sds", {v, XString(itemName)}, {entry.nMoney});
            break;
        case kNothing:
            line.icon = kNothingIcon;
            line.text = Fill(config, kNothingTalkKey, "s", {v});
            break;
        case kLoss:
            line.icon = kLossIcon;
            line.text = Fill(config, kLossTalkKey, "sd", {v}, {entry.nMoney});
            break;
        default:
            break;
    }
    return line;
}

kdx_singlebyte::XString VisitSceneText(const FamousAttribute& visitor, const kdx_singlebyte::XString& placeName,
                                       const ConfigLookup& config) {
    using namespace detail;
    // An empty template still gets its line end, so the result has its three line ends and later
    // lines keep their position.
    XString text = Fill(config, kSceneKeys[0], "s", {visitor.Name});
    text += kLineEnd;
    text += Fill(config, kSceneKeys[1], "ss", {visitor.Name, placeName});
    text += kLineEnd;
    // The last line is plain text, never a format.
    if (config) text += config(kSceneKeys[2]);
    text += kLineEnd;
    return text;
}

MeetStep VisitMeetStep(const FamousAttribute& visitor, const FamousAttribute& met, uint32_t relation,
                       bool metAcquainted) {
    using namespace detail;
    MeetStep step;
    const long long m = met.nStateValue[0];
    // m is the divisor of both fractions below, so 0 has to leave here.
    if (m == 0) return step;
    // Held as long long so that m - gain can fall below 0 and be clamped, where unsigned
    // arithmetic would wrap.
    const long long gain = visitor.Relation;
    char text[64];
    if (metAcquainted) {
        // An acquainted person ends at the full threshold, whatever relation says: m 100 and gain
        // 30 go from 0.7 to 1.0 with "100/100".
        step.from = static_cast<float>(m - gain > 0 ? m - gain : 0) / static_cast<float>(m);
        step.to = 1.0f;
        std::snprintf(text, sizeof text, kStepFormat, ToInt(m), ToInt(m));
        step.text = text;
    } else if (relation >= met.Relation) {
        // Here relation already includes the gain, so the start is found by subtracting it:
        // relation 50, gain 20 and m 100 go from 0.3 to 0.5 with "50/100". A relation below
        // met.Relation leaves the step empty.
        const long long v = relation;
        step.from = static_cast<float>(v - gain > 0 ? v - gain : 0) / static_cast<float>(m);
        step.to = static_cast<float>(v) / static_cast<float>(m);
        std::snprintf(text, sizeof text, kStepFormat, ToInt(v), ToInt(m));
        step.text = text;
    }
    return step;
}

void RewriteVisitTalks(MissionAnimateAttribute& script, unsigned int result, const FamousAttribute& visitor,
                       const FamousAttribute& met, const ConfigLookup& config) {
    using namespace detail;
    std::vector<MissionAnimateAttribute_SingleTalk>& talks = script.talks;
    // The size checks below come before any write, so a script with too few talks is left wholly
    // unchanged. Talk 3 is the highest index used, except for a second meeting, which also uses
    // talk 4.
    const char* const* words = nullptr;
    if (result == kRecruited) {
        if (talks.size() < 4) return;
        words = kRecruitWords;
    } else if (result == kMet) {
        if (talks.size() <= 4) return;
        words = kMeetWords;
    } else {
        if (talks.size() <= 3) return;
        words = kFailWords;
    }
    // Words are replaced even when Fill returns an empty text, so a refused template blanks the
    // talk. Talk 2 gets a new head and name but keeps the script's own words.
    talks[0].Words = Fill(config, words[0], "s", {met.Name});
    talks[0].Head = visitor.ICONWAYS;
    talks[0].Name = visitor.Name;
    talks[1].Words = Fill(config, words[1], "s", {met.Name});
    talks[1].Head = kHeroHead;
    talks[2].Head = met.ICONWAYS;
    talks[2].Name = met.Name;
    if (result == kMet) {
        talks[3].Words = Fill(config, words[2], "s", {visitor.Name});
        talks[3].Head = kHeroHead;
        talks[4].Head = visitor.ICONWAYS;
        talks[4].Name = visitor.Name;
    } else {
        // Only the head changes here; the words and name of talk 3 stay as the script has them.
        talks[3].Head = kHeroHead;
    }
}

TalkBackup::TalkBackup() : m_script(nullptr), m_talks() {}

void TalkBackup::save(MissionAnimateAttribute* script) {
    // Keeps a pointer, not a copy, of the script, so the script has to stay alive until restore().
    // Saving after a rewrite would store the rewritten talks as the ones to put back.
    m_script = script;
    m_talks.clear();
    if (!script) return;
    for (const MissionAnimateAttribute_SingleTalk& talk : script->talks)
        m_talks.push_back(Talk{talk.Words, talk.Head, talk.Name});
}

void TalkBackup::restore() {
    // Talks are matched by index, so a script whose number of talks has changed is left as it is.
    if (m_script && m_script->talks.size() == m_talks.size()) {
        for (size_t i = 0; i < m_talks.size(); ++i) {
            m_script->talks[i].Words = m_talks[i].words;
            m_script->talks[i].Head = m_talks[i].head;
            m_script->talks[i].Name = m_talks[i].name;
        }
    }
    // Forgotten even when nothing was written back, so a second restore() does nothing and holds()
    // turns false.
    m_script = nullptr;
    m_talks.clear();
}

}  // namespace famous_visit_texts
}  // namespace Tessarine
