#pragma once
// The texts of the famous persons' visits: the log lines, the visit scene's
// three lines, the relation step of a meeting and the talks of the result
// animation. The templates come from the configuration document; each is
// used as a printf format only when it takes exactly the arguments given,
// in order. Otherwise that line or talk stays empty and the refusal is logged.

#include <cstdint>
#include <functional>
#include <vector>

#include "base/XString.h"

namespace Tessarine {

class FamousAttribute;
class MissionAnimateAttribute;
struct VisitEventInfo;

namespace famous_visit_texts {

// A configuration text by key ("Record/talk1/words1"); empty when missing.
typedef std::function<kdx_singlebyte::XString(const char* key)> ConfigLookup;

// Reads the application's configuration document.
ConfigLookup AppConfig();

// The template formatted with the arguments when its conversions are exactly
// "%s" or "%d" in the order of kinds ('s' or 'd'); otherwise empty, with a
// log line naming key. Both argument lists are taken in kinds' order.
kdx_singlebyte::XString FormatTemplate(const char* key, const kdx_singlebyte::XString& format, const char* kinds,
                                       const std::vector<kdx_singlebyte::XString>& texts,
                                       const std::vector<long long>& numbers);

// Icons 2..6 of the log line; kNoIcon when none is shown.
constexpr int kNoIcon = 0;

struct LogLine {
    int icon = kNoIcon;
    kdx_singlebyte::XString text;
};

// One log line. visitor is the record of entry.nID; met the record of
// entry.goodsguid as a person (type 0); itemName the name of entry.goodsguid
// as an item (type 1), null when it has no record; visitorAcquainted whether
// the visitor is acquainted (result 1 only names the meeting then).
LogLine VisitLogLine(const VisitEventInfo& entry, const FamousAttribute* visitor, const FamousAttribute* met,
                     const char* itemName, bool visitorAcquainted, const ConfigLookup& config);

// The scene's label text: line 0 with the visitor's name, line 1 with the
// name and the place, line 2 as it stands, each ended by "\r\n".
kdx_singlebyte::XString VisitSceneText(const FamousAttribute& visitor, const kdx_singlebyte::XString& placeName,
                                       const ConfigLookup& config);

// The relation step of a meeting, in fractions (the caller shows x 100).
struct MeetStep {
    float from = 0.0f;
    float to = 0.0f;
    kdx_singlebyte::XString text;
};

// visitor met the person met; relation is met's current relation value,
// metAcquainted whether met is already acquainted. A threshold of 0 gives
// the empty step; a start below 0 starts at 0.
MeetStep VisitMeetStep(const FamousAttribute& visitor, const FamousAttribute& met, uint32_t relation,
                       bool metAcquainted);

// Rewrites the words, heads and names of the result animation's talks for
// result (1 met and recruited, 2 met, other failed): needs at least four
// talks for 1, more than four for 2, more than three otherwise.
void RewriteVisitTalks(MissionAnimateAttribute& script, unsigned int result, const FamousAttribute& visitor,
                       const FamousAttribute& met, const ConfigLookup& config);

// The talks of a shared animation script as they were, to put back once a
// rewritten scene has played.
class TalkBackup {
public:
    TalkBackup();
    // Keeps the words, heads and names of every talk (and forgets any
    // earlier script without restoring it).
    void save(MissionAnimateAttribute* script);
    // Puts them back when the script still has as many talks; then forgets.
    void restore();
    bool holds() const { return m_script != nullptr; }

private:
    struct Talk {
        kdx_singlebyte::XString words;
        kdx_singlebyte::XString head;
        kdx_singlebyte::XString name;
    };
    MissionAnimateAttribute* m_script;
    std::vector<Talk> m_talks;
};

}  // namespace famous_visit_texts

}  // namespace Tessarine
