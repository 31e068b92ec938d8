// The friend list: loading and saving its page (checked numbers), adding,
// refreshing, moving and removing entries with their toasts and events, and
// the byte-wise order of names.
#include "subject/QMSocietySubject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SocietyTestSupport.h"
#include "base/XmlParse.h"

namespace qmsocietysubject_test {

using society_test_support::Dump;
using society_test_support::Record;
using Strings = std::vector<std::string>;
using Tessarine::SocietyAttribute;

// Gives the tests one way to load a page from text. The tests use the `society` object directly
// and read its effects through the fixture: Dump lists each entry as name, colon and seven
// numbers, while TakeFired returns events as code, colon and name. The steps below show code 0 for
// a load, a new name or a change of list, 1 for a removal and 2 for a refresh.
class SocietySubject : public society_test_support::SocietyFixture {
protected:
    void Load(const char* xml) {
        kdx_singlebyte::XmlParse page;
        // A fatal assertion in a helper only returns from the helper, so after a parse failure the
        // calling test still runs its own checks on an unloaded list.
        ASSERT_NE(nullptr, page.Parse(xml, static_cast<unsigned long>(std::strlen(xml))));
        // The second argument chooses the direction: 1 reads the page into the list, 0 writes the
        // list out. The result is true even for pages with malformed entries, so callers learn of
        // those from the log.
        EXPECT_TRUE(society->SerializeXml(page, 1, 0));
    }
};

TEST_F(SocietySubject, LoadingChecksEveryEntry) {
    struct Case {
        const char* what;
        const char* entry;
        Strings entries;  // the list afterwards
        // Malformed numbers cost one log line for the whole entry. Entries left out because of
        // their name or tag are dropped silently.
        size_t logLines;
    };
    // The numbers are, in order, profession, flags, level, value, byte7, countShown and
    // stealableFields. Missing ones become 0, except level, which becomes 1: "1,1" gives
    // 1,1,1,0,0,0,0. The largest-values row pins each field's upper limit, and the rows after it
    // go one past some of them, such as 65536 for level, which must reject the entry rather than
    // wrap.
    const Case cases[] = {
        {"seven numbers", "<S N=\"Bob\" A=\"2,3,45,70000,7,9,5\"/>", {"Bob:2,3,45,70000,7,9,5"}, 0},
        {"three numbers: the rest 0", "<S N=\"Bob\" A=\"1,1,12\"/>", {"Bob:1,1,12,0,0,0,0"}, 0},
        {"two numbers: level 1", "<S N=\"Bob\" A=\"1,1\"/>", {"Bob:1,1,1,0,0,0,0"}, 0},
        {"no numbers: level 1", "<S N=\"Bob\"/>", {"Bob:0,0,1,0,0,0,0"}, 0},
        {"largest values",
         "<S N=\"Bob\" A=\"255,255,65535,4294967295,255,255,255\"/>",
         {"Bob:255,255,65535,4294967295,255,255,255"},
         0},
        {"a letter", "<S N=\"Bob\" A=\"1,x,3\"/>", {}, 1},
        {"a sign", "<S N=\"Bob\" A=\"1,-1,3\"/>", {}, 1},
        {"a space", "<S N=\"Bob\" A=\"1, 1,3\"/>", {}, 1},
        {"an empty number", "<S N=\"Bob\" A=\"1,,3\"/>", {}, 1},
        {"a trailing comma", "<S N=\"Bob\" A=\"1,1,\"/>", {}, 1},
        {"eight numbers", "<S N=\"Bob\" A=\"1,1,1,1,1,1,1,1\"/>", {}, 1},
        {"profession past a byte", "<S N=\"Bob\" A=\"256,1,3\"/>", {}, 1},
        {"level past 16 bits", "<S N=\"Bob\" A=\"1,1,65536\"/>", {}, 1},
        {"value past 32 bits", "<S N=\"Bob\" A=\"1,1,1,4294967296\"/>", {}, 1},
        {"stealable fields past a byte", "<S N=\"Bob\" A=\"1,1,1,1,1,1,256\"/>", {}, 1},
        {"a huge number", "<S N=\"Bob\" A=\"99999999999999999999999\"/>", {}, 1},
        {"the hero's own name", "<S N=\"Me\" A=\"1,1,3\"/>", {}, 0},
        {"the hero's name in other case is someone else",
         "<S N=\"me\" A=\"1,1,3\"/>",
         {"me:1,1,3,0,0,0,0"},
         0},
        {"an empty name", "<S N=\"\" A=\"1,1,3\"/>", {}, 0},
        {"no name", "<S A=\"1,1,3\"/>", {}, 0},
        {"other children are not entries", "<X N=\"Bob\" A=\"1,1,3\"/>", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading adds to what is already there, so an entry from the previous case would
        // otherwise show up in this one.
        society->entries.clear();
        table_test_support::ClearLog();
        const std::string xml = std::string("<Society>") + c.entry + "</Society>";
        Load(xml.c_str());
        EXPECT_EQ(c.entries, Dump(*society));
        EXPECT_EQ(Strings{"0:"}, TakeFired()) << "the load is announced once, bad entries or not";
        EXPECT_EQ(c.logLines, table_test_support::TakeLog().size());
    }
    EXPECT_EQ("", TakeToast()) << "loading shows nothing";
}

TEST_F(SocietySubject, LoadingKeepsWhatIsThereAndSkipsOnlyTheBadEntry) {
    society->entries["Old"] = Record(true, 3);
    society->entries["Bob"] = Record(true, 3);
    // Bob changes from friend to black list as his flags go from 1 to 0, Old is absent from the
    // page and stays, and the bad Ann sits between two good entries to prove that reading goes on
    // after her.
    Load("<Society><S N=\"Bob\" A=\"0,0,20\"/><S N=\"Ann\" A=\"1,q\"/><S N=\"Cat\" A=\"3,1,30\"/></Society>");
    EXPECT_EQ((Strings{"Bob:0,0,20,0,0,0,0", "Cat:3,1,30,0,0,0,0", "Old:0,1,3,0,0,0,0"}), Dump(*society));
    EXPECT_EQ(Strings{"0:"}, TakeFired());
    const Strings log = table_test_support::TakeLog();
    ASSERT_EQ(1u, log.size());
    EXPECT_NE(std::string::npos, log[0].find("Ann"));
}

TEST_F(SocietySubject, SavingWritesEveryEntryInOrderAndLoadsBack) {
    // Each field gets a different value, so two swapped columns would show. Level 300 does not fit
    // a byte and 4000000000 does not fit a signed 32-bit number; the flags are written as 1 + 8 =
    // 9 and 0x21 as 33.
    SocietyAttribute full;
    full.profession = 2;
    full.flags = SocietyAttribute::c_FriendFlag | SocietyAttribute::c_ThroneFreeFlag;
    full.level = 300;
    full.value = 4000000000u;
    full.byte7 = 7;
    full.countShown = 8;
    full.stealableFields = 0x21;
    // Zed goes in before Ann, yet Ann must be the first node: the page follows name order, not
    // insertion order.
    society->entries["Zed"] = full;
    society->entries["Ann"] = Record(false, 5);
    REF<kdx_singlebyte::XmlNode> node;
    node.CreateInstance(kdx_singlebyte::XString("Society"));
    EXPECT_TRUE(society->SerializeXml(*node, 0, 0));
    ASSERT_EQ(2u, node->m_Nodes.size());
    EXPECT_EQ("Ann", std::string(node->m_Nodes[0]->FindAttribValue("N").c_str()));
    EXPECT_EQ("0,0,5,0,0,0,0", std::string(node->m_Nodes[0]->FindAttribValue("A").c_str()));
    EXPECT_EQ("2,9,300,4000000000,7,8,33", std::string(node->m_Nodes[1]->FindAttribValue("A").c_str()));
    EXPECT_TRUE(TakeFired().empty()) << "saving announces nothing";

    const Strings before = Dump(*society);
    // Without this the reload would merge into the same entries, and the comparison would pass
    // even if nothing had been read.
    society->entries.clear();
    EXPECT_TRUE(society->SerializeXml(*node, 1, 0));
    EXPECT_EQ(before, Dump(*society));
}

// Adding shows a toast only when the name is new or changes list; the quiet
// refresh does the same without any toast.
TEST_F(SocietySubject, AddingRefreshingMovingAndRemoving) {
    struct Step {
        const char* what;
        char op;  // 'a' AddSociety, 'f' FlashSociety, 'd' DelSociety
        const char* name;
        bool isFriend;
        bool result;
        const char* toast;
        Strings events;
    };
    // The steps share one list and build on each other, so their order matters. Adding Bob twice
    // gives event 0 and then 2 only because the first step left him there, and the last removal
    // fails because the stored key is "Ann", not "ann".
    const Step steps[] = {
        {"a new friend", 'a', "Bob", true, true, "将Bob添加到好友成功", {"0:Bob"}},
        {"the same friend again", 'a', "Bob", true, true, "", {"2:Bob"}},
        {"moved to the black list", 'a', "Bob", false, true, "将Bob添加到黑名单成功", {"0:Bob"}},
        {"a new name on the black list", 'a', "和尚", false, true, "将和尚添加到黑名单成功", {"0:和尚"}},
        {"a quiet move back", 'f', "Bob", true, true, "", {"0:Bob"}},
        {"a quiet refresh", 'f', "Bob", true, true, "", {"2:Bob"}},
        {"a quiet new name", 'f', "Ann", false, true, "", {"0:Ann"}},
        {"removing", 'd', "Bob", true, true, "", {"1:Bob"}},
        {"removing again", 'd', "Bob", true, false, "", {}},
        {"removing in other case", 'd', "ann", true, false, "", {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const SocietyAttribute record = Record(s.isFriend, 40);
        bool result = false;
        if (s.op == 'a') result = society->AddSociety(s.name, record, false);
        if (s.op == 'f') result = society->FlashSociety(s.name, record, true);
        if (s.op == 'd') result = society->DelSociety(s.name);
        EXPECT_EQ(s.result, result);
        // The mode is checked only where a toast is expected; the other steps must find an empty
        // text.
        if (*s.toast) {
            EXPECT_EQ(3, ToastMode());
        }
        EXPECT_EQ(s.toast, TakeToast());
        EXPECT_EQ(s.events, TakeFired());
        // After a removal there is no entry to look up.
        if (s.op != 'd') {
            const SocietyAttribute* stored = society->FindSociety(s.name);
            ASSERT_NE(nullptr, stored);
            EXPECT_EQ(s.isFriend, stored->IsFriend());
        }
    }
    EXPECT_EQ(nullptr, society->FindSociety("Bob"));
    EXPECT_EQ((Strings{"Ann:0,0,40,0,0,0,0", "和尚:0,0,40,0,0,0,0"}), Dump(*society));
}

// Names are keys byte for byte: case makes two entries, and bytes above 127
// sort after every ASCII letter.
TEST_F(SocietySubject, NamesCompareByteForByte) {
    society->AddSociety("bob", Record(true), false);
    society->AddSociety("阿", Record(true), false);
    society->AddSociety("Bob", Record(true), false);
    society->AddSociety("Bo", Record(false), false);
    EXPECT_EQ((Strings{"Bo:0,0,10,0,0,0,0", "Bob:0,1,10,0,0,0,0", "bob:0,1,10,0,0,0,0", "阿:0,1,10,0,0,0,0"}),
              Dump(*society));
    EXPECT_EQ(nullptr, society->FindSociety("BOB"));

    const Tessarine::SocietyNameLess less;
    // 0xE9 is 233 as an unsigned byte but -23 as a signed char, which would sort before 'Z' (90).
    // The comparison therefore has to be unsigned.
    EXPECT_TRUE(less("Z", "\xE9\x98\xBF"));
    EXPECT_FALSE(less("\xE9\x98\xBF", "Z"));
    EXPECT_TRUE(less("Bo", "Bob"));
    // An ordered container needs a strict order: a name that came before itself would break
    // lookup.
    EXPECT_FALSE(less("Bob", "Bob"));
    // The explicit length 3 keeps the bytes after the NUL; a comparison that stopped there would
    // call the two names equal.
    EXPECT_TRUE(less(kdx_singlebyte::XString("a\0b", 3), kdx_singlebyte::XString("a\0c", 3)))
        << "bytes past a NUL count";
}

TEST_F(SocietySubject, FriendsCountLeavesTheBlackListOut) {
    EXPECT_EQ(0u, society->GetFriendsCount());
    society->AddSociety("Ann", Record(true), false);
    society->AddSociety("Bob", Record(false), false);
    society->FlashSociety("Cat", Record(true), false);
    society->AddSociety("Dan", Record(false), false);
    // Ann and Cat count, whether added or refreshed in. Next, Bob's move raises the count to 3 and
    // Ann's removal brings it back to 2.
    EXPECT_EQ(2u, society->GetFriendsCount());
    society->AddSociety("Bob", Record(true), false);
    society->DelSociety("Ann");
    EXPECT_EQ(2u, society->GetFriendsCount());
}

}  // namespace qmsocietysubject_test
