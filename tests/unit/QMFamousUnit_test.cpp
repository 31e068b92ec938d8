// Famous-person relation records: defaults and independent copies.

#include "unit/QMFamousUnit.h"

#include <gtest/gtest.h>

#include "tables/AttributeContent.h"

using namespace Tessarine;

namespace qmfamousunit_test {

bool SameGuid(const _GUID& a, const _GUID& b) {
    return a == b;
}

// Compares field by field, so a field added to QMFamousUnit needs a line here or a copy that
// misses it goes unnoticed. The record is compared by address: a copy shares the person's record
// and does not clone it.
void ExpectSame(const QMFamousUnit& a, const QMFamousUnit& b) {
    EXPECT_EQ(a.record, b.record);
    EXPECT_EQ(a.relation, b.relation);
    EXPECT_EQ(a.visitStartTime, b.visitStartTime);
    EXPECT_EQ(a.visiting, b.visiting);
    EXPECT_EQ(a.visitEvent, b.visitEvent);
    EXPECT_EQ(a.visitValue, b.visitValue);
    EXPECT_TRUE(SameGuid(a.visitGoods, b.visitGoods));
    EXPECT_EQ(a.goodsTakenFlag, b.goodsTakenFlag);
    EXPECT_EQ(a.relationState, b.relationState);
}

TEST(QMFamousUnitTest, ConstructionIsAllZero) {
    QMFamousUnit unit;
    EXPECT_EQ(nullptr, unit.record);
    EXPECT_EQ(0u, unit.relation);
    EXPECT_EQ(0, unit.visitStartTime);
    EXPECT_FALSE(unit.visiting);
    EXPECT_EQ(0u, unit.visitEvent);
    EXPECT_EQ(0u, unit.visitValue);
    EXPECT_TRUE(SameGuid(_GUID(), unit.visitGoods));
    EXPECT_EQ(0u, unit.goodsTakenFlag);
    EXPECT_EQ(0u, unit.relationState);
}

TEST(QMFamousUnitTest, MakeCopiesEveryFieldIntoAnIndependentRecord) {
    // A null source gives no record, while the all-zero source at the end of this test still gives
    // one.
    EXPECT_FALSE(QMFamousUnit::make(nullptr));

    REF<FamousAttribute> person;
    person.CreateInstance();
    QMFamousUnit source;
    source.record = person.get();
    source.relation = 640;
    // Too large for 32 bits and negative, so a copy that narrows the time or loses its sign shows
    // up.
    source.visitStartTime = -1234567890123LL;
    source.visiting = true;
    source.visitEvent = 3;
    source.visitValue = 88;
    source.visitGoods.Data1 = 0x12345678u;
    // Together with Data1 this marks both ends of the GUID, so a partial copy would differ.
    source.visitGoods.Data4[7] = 0x9A;
    source.goodsTakenFlag = 1;
    source.relationState = 4;

    stl::shared_ptr<QMFamousUnit> copy = QMFamousUnit::make(&source);
    ASSERT_TRUE(copy);
    EXPECT_NE(&source, copy.get());
    ExpectSame(source, *copy);

    // Later changes to either side stay on that side.
    copy->relation = 1;
    copy->visiting = false;
    // Changes the source after the copy was made; the copy must keep its 4.
    source.relationState = 2;
    EXPECT_EQ(640u, source.relation);
    EXPECT_TRUE(source.visiting);
    EXPECT_EQ(4u, copy->relationState);

    QMFamousUnit empty;
    stl::shared_ptr<QMFamousUnit> blank = QMFamousUnit::make(&empty);
    ASSERT_TRUE(blank);
    ExpectSame(empty, *blank);
}

}  // namespace qmfamousunit_test
