/*
 * Tracks the day's activeness tasks and decides when the main screen's button should light. Clear
 * builds one empty task per table row, SynActiveTypeNum puts a received count into its task, and
 * the sum of all counts is then measured against the chest thresholds. Whether a task is done is
 * derived from the table by MarkDone and is not saved. Opened chests are bits of GetGoodsFlg,
 * while GetGoods only sends a request and leaves those bits alone.
 */
#include "subject/QMActiteSubject.h"

#include <algorithm>

#include "app/AppDelegate.h"
#include "net/packets/ProgressPackets.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/CsvTables.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmactitesubject_detail {

const char* const kTaskNode = "active";

const std::vector<ActiveTable>& TaskRows() {
    return theAtt.activeTables;
}

const std::vector<ActiveItem>& ChestRows() {
    return theAtt.activeItems;
}

}  // namespace qmactitesubject_detail

namespace asd = qmactitesubject_detail;

QMActiteSubject::QMActiteSubject() : GetGoodsFlg(0) {}

QMActiteSubject::~QMActiteSubject() {}

bool QMActiteSubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    GetGoodsFlg = 0;
    return QMSubject::Initialize(ownerHero, bit, parentSubject);
}

const ActiveTable* QMActiteSubject::NamedRow(unsigned int kind) {
    const ActiveTable* named = nullptr;
    // The loop runs on after a match, so the last row with the id wins. Negative ids are skipped
    // before the cast, since -1 would turn into 4294967295 and could match a kind.
    for (const ActiveTable& row : asd::TaskRows())
        if (row.id >= 0 && static_cast<unsigned int>(row.id) == kind) named = &row;
    return named;
}

const ActiveTable* QMActiteSubject::RowOfKind(unsigned int kind) {
    const std::vector<ActiveTable>& rows = asd::TaskRows();
    if (rows.empty()) return nullptr;
    // The row naming the kind, as the screen reads it; a kind no row names
    // falls back to the row at its index, clamped to the last.
    if (const ActiveTable* named = NamedRow(kind)) return named;
    // With 3 rows and no row named 9, kind 9 gives index 2. The empty table was ruled out above
    // because size() - 1 would wrap there.
    return &rows[std::min<size_t>(kind, rows.size() - 1)];
}

int QMActiteSubject::ChestValue(const ActiveItem& row, unsigned int chest) {
    switch (chest) {
        case 0: return row.value1;
        case 1: return row.value2;
        case 2: return row.value3;
        default: return row.value4;
    }
}

// Only ever sets the flag: a later, smaller count doesn't take it back. Both sides are compared as
// signed 64-bit numbers, so a target of zero or less is met by any count.
void QMActiteSubject::MarkDone(st_activetable& task) const {
    const ActiveTable* row = RowOfKind(task.ntype);
    if (row && static_cast<long long>(task.curnum) >= static_cast<long long>(row->value2)) task.done = true;
}

// The sort is stable, so tasks keep their relative order within the unfinished and the finished
// group.
void QMActiteSubject::SortTasks() {
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const st_activetable& a, const st_activetable& b) { return !a.done && b.done; });
}

bool QMActiteSubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    uint32_t flags = GetGoodsFlg;
    SerializeXmlAttCvt(load, node, "GetGoodsFlg", flags);
    if (load) {
        // Only the low 8 bits are kept, one per chest flag.
        GetGoodsFlg = static_cast<uint8_t>(flags);
        tasks.clear();
        long pos = 0;
        for (kdx_singlebyte::XmlNode* child = node.FindNextNode(pos, asd::kTaskNode); child;
             child = node.FindNextNode(pos, asd::kTaskNode)) {
            st_activetable task;
            SerializeXmlAttCvt(load, *child, "curnum", task.curnum);
            SerializeXmlAttCvt(load, *child, "ntype", task.ntype);
            // Neither the done flag nor the sorted order is trusted to the page; both are worked
            // out again from the counts and the table.
            MarkDone(task);
            tasks.push_back(task);
        }
        SortTasks();
        return true;
    }
    // Task nodes already in the page are deleted first, so that the current tasks don't get
    // appended to an earlier set.
    node.DelNode(asd::kTaskNode, 1);
    for (st_activetable& task : tasks) {
        kdx_singlebyte::XmlNode* child = node.AddNode(kdx_singlebyte::XString(asd::kTaskNode));
        if (!child) continue;
        SerializeXmlAttCvt(load, *child, "curnum", task.curnum);
        SerializeXmlAttCvt(load, *child, "ntype", task.ntype);
    }
    return true;
}

unsigned long long QMActiteSubject::GetCurActiveNum() const {
    unsigned long long sum = 0;
    for (const st_activetable& task : tasks) sum += task.curnum;
    return sum;
}

bool QMActiteSubject::IsComplete(unsigned int i) const {
    // The range test comes first because shifting by the full width of the integer or more is
    // undefined. A set of 5 means chests 0 and 2 are open.
    return i < c_FlagBits && ((GetGoodsFlg >> i) & 1u) != 0;
}

void QMActiteSubject::GetGoods(unsigned int i) {
    NetPacket_Active packet(c_ActivePacket);
    packet.activityType = 0;
    packet.value = i;
    packet.kind = c_CodeGetGoods;
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

// No sorting is needed here: each task starts unfinished, so table order is already valid.
void QMActiteSubject::Clear() {
    GetGoodsFlg = 0;
    tasks.clear();
    for (const ActiveTable& row : asd::TaskRows()) {
        st_activetable task;
        task.ntype = static_cast<uint32_t>(row.id);
        tasks.push_back(task);
    }
}

// Updates the first task of that kind, then judges the chests even if no task matched. Nothing
// happens without an owner.
void QMActiteSubject::SynActiveTypeNum(unsigned int kind, unsigned int number) {
    if (!owner) return;
    for (st_activetable& task : tasks) {
        if (task.ntype != kind) continue;
        task.curnum = number;
        MarkDone(task);
        break;
    }
    SortTasks();

    const std::vector<ActiveItem>& chests = asd::ChestRows();
    if (chests.empty()) return;
    const ActiveItem& thresholds = chests.front();
    const unsigned long long sum = GetCurActiveNum();
    bool light = false;
    for (unsigned int i = 0; i < c_ChestCount; ++i) {
        const int value = ChestValue(thresholds, i);
        // With thresholds 20, 50, 80 and 100, a sum of 60 and only chest 0 opened, chest 1 lights
        // the button. Values of zero or less are tested first, since a negative one would become
        // huge in the unsigned comparison.
        const bool reached = value <= 0 || static_cast<unsigned long long>(value) <= sum;
        if (reached && !IsComplete(i)) light = true;
    }
    // This method only switches the effect on and never off.
    if (!light) return;
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr;
    if (layer) AppDelegate::getSceneHooks()->setMainBtnEffect(layer, c_ButtonEffect, 1);
}

}  // namespace Tessarine
