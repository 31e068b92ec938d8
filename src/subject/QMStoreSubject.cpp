/*
 * Holds two lists of purchase records and moves them to and from numbered XML attributes. Both
 * subjects handle a count first and then one group of keys per index, so the count must be settled
 * before the records are touched. Loading adds to what is there and clears nothing, so a second
 * page extends the list. The bag list can also change between loads, when a purchase is noted.
 */
#include "subject/QMStoreSubject.h"

#include <cstdio>

#include "tables/AttributeConverters.h"

namespace Tessarine {

namespace qmstoresubject_detail {

// The format must hold exactly one unsigned conversion. The longest key used here,
// SGL_%u_ValidCountToday with a ten-digit index, takes 30 characters, so it fits the buffer.
kdx_singlebyte::XString Key(const char* format, unsigned index) {
    char buf[48];
    std::snprintf(buf, sizeof(buf), format, index);
    return kdx_singlebyte::XString(buf);
}

// A stored count can never name more records than the node has attributes:
// a damaged count would otherwise append millions of empty records.
uint32_t BoundedCount(const kdx_singlebyte::XmlNode& node, uint32_t count) {
    // This is a loose limit: with 9 attributes a count of 2 stays as it is and 5000000 becomes 9.
    const size_t attributes = node.m_Attribs.size();
    return count > attributes ? static_cast<uint32_t>(attributes) : count;
}

}  // namespace qmstoresubject_detail

QMStoreSubject::QMStoreSubject() {}

QMStoreSubject::~QMStoreSubject() {}

bool QMStoreSubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    QMSubject::Initialize(ownerHero, bit, parentSubject);
    return true;
}

void QMStoreSubject::PrepareSerializeXml(signed char, signed char) {}

void QMStoreSubject::FinishSerializeXml(signed char, signed char) {}

void QMStoreSubject::OnNextDayUpdateSubject() {}

bool QMStoreSubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    using qmstoresubject_detail::Key;
    uint32_t count = static_cast<uint32_t>(limits.size());
    SerializeXmlAttCvt(load, node, "StoreGoodsLCount", count);
    // Loading appends the page's records; saving writes every record.
    size_t first = 0;
    if (load) {
        count = qmstoresubject_detail::BoundedCount(node, count);
        // With 3 records held and 2 in the page, first is 3 and the list grows to 5, so keys 0 and
        // 1 fill limits[3] and limits[4]. Resizing before the loop keeps the references taken
        // inside it valid.
        first = limits.size();
        limits.resize(first + count);
    }
    for (uint32_t i = 0; i < count; ++i) {
        SLimitGoodsInfo& info = limits[first + i];
        SerializeXmlAttCvt(load, node, Key("SGL_%u_ID", i).c_str(), info.goodsId);
        SerializeXmlAttCvt(load, node, Key("SGL_%u_ValidCountToday", i).c_str(), info.validCountToday);
        // As a 64-bit number: the converter of long keeps 32 bits.
        long long timeLeft = info.timeLeft;
        SerializeXmlAttCvt(load, node, Key("SGL_%u_LeftTime", i).c_str(), timeLeft);
        info.timeLeft = timeLeft;
        SerializeXmlAttCvt(load, node, Key("SGL_%u_CurrentCount", i).c_str(), info.currentCount);
    }
    return true;
}

QMSubjectVIPBag::QMSubjectVIPBag() {}

QMSubjectVIPBag::~QMSubjectVIPBag() {}

bool QMSubjectVIPBag::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    QMSubject::Initialize(ownerHero, bit, parentSubject);
    return true;
}

bool QMSubjectVIPBag::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    using qmstoresubject_detail::Key;
    uint32_t count = static_cast<uint32_t>(bags.size());
    SerializeXmlAttCvt(load, node, "BuyVIPBagsCount", count);
    // Loading appends the page's records, each key reading 0 when missing
    // (the buy time included); saving writes every record.
    size_t first = 0;
    if (load) {
        count = qmstoresubject_detail::BoundedCount(node, count);
        first = bags.size();
        bags.resize(first + count);
    }
    for (uint32_t i = 0; i < count; ++i) {
        SerializeXmlAttCvt(load, node, Key("VIP_%u_Lv", i).c_str(), bags[first + i].level);
        SerializeXmlAttCvt(load, node, Key("VIP_%u_BuyTime", i).c_str(), bags[first + i].buyTime);
    }
    return true;
}

// Only the first record of the level is set, the same one GetBuyTime finds, so the two agree even
// when loading has appended a level twice.
void QMSubjectVIPBag::InsertVIPbagBuyTime(unsigned level) {
    for (VIPBag& bag : bags) {
        if (bag.level == level) {
            bag.buyTime = 0;
            return;
        }
    }
    VIPBag bag;
    bag.level = level;
    // A new VIPBag starts with buy time 1, so the 0 has to be set.
    bag.buyTime = 0;
    bags.push_back(bag);
}

uint32_t QMSubjectVIPBag::GetBuyTime(unsigned level) const {
    for (const VIPBag& bag : bags)
        if (bag.level == level) return bag.buyTime;
    return c_NeverBought;
}

}  // namespace Tessarine
