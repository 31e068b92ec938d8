#pragma once
// The hero's daily activeness: per task kind of the activeness table a
// current count and whether its target is met, the day's points (the sum of
// the counts) and which of the four activeness chests were opened today.
// The server drives it through packet 386; the activeness screen reads it.

#include <cstdint>
#include <vector>

#include "base/XmlParse.h"
#include "subject/QMSubject.h"

namespace Tessarine {

struct ActiveItem;
struct ActiveTable;

struct st_activetable {
    uint32_t ntype = 0;
    uint32_t curnum = 0;
    bool done = false;
};

class QMActiteSubject : public QMSubject {
public:
    static constexpr unsigned short c_ActivePacket = 386;
    // Code of the chest request.
    static constexpr unsigned int c_CodeGetGoods = 1;
    static constexpr unsigned int c_ChestCount = 4;
    // The bits the opened-chest set holds.
    static constexpr unsigned int c_FlagBits = 8;
    // The main screen's activeness button effect.
    static constexpr int c_ButtonEffect = 37;

    QMActiteSubject();
    ~QMActiteSubject() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    // Attribute "GetGoodsFlg" and one "active" child ("ntype", "curnum") per task.
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    void OnNextDayUpdateSubject() override {}
    const char* get_SubjectName() const override { return "Active"; }
    int get_Version() const override { return 0; }

    // The day's points; summed wide so large counts never wrap.
    unsigned long long GetCurActiveNum() const;
    // Whether chest i was opened today (false past the bit set).
    bool IsComplete(unsigned int i) const;
    // Asks the server for chest i.
    void GetGoods(unsigned int i);
    // A new day: nothing opened, one empty task per table row.
    void Clear();
    // The server's count of one task kind; lights the main button when a
    // chest can be opened.
    void SynActiveTypeNum(unsigned int kind, unsigned int number);

    // The table row that gives a kind's target; null for an empty table.
    static const ActiveTable* RowOfKind(unsigned int kind);
    // The last table row naming the kind; null when none does.
    static const ActiveTable* NamedRow(unsigned int kind);
    // Value chest (0..3) of a chest table row: a threshold in row 0, an item
    // set in the bands below it.
    static int ChestValue(const ActiveItem& row, unsigned int chest);
    // Unfinished tasks first.
    void SortTasks();

    std::vector<st_activetable> tasks;
    uint8_t GetGoodsFlg;

private:
    void MarkDone(st_activetable& task) const;
};

}  // namespace Tessarine
