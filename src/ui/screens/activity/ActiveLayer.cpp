/*
 * Runs the activeness dialog: a points bar with chests placed along it, and a list of tasks with
 * buttons that lead to where each task is done. The hero is taken once at creation, and its active
 * subject supplies the points, the opened chests and the tasks for the three drawing steps, which
 * can be repeated at will. Buttons are retagged while drawing, with a chest index or a task type,
 * and the press handlers read their meaning from that tag. Opening a chest picks a reward set by
 * hero level; a go-to press checks that the function is open, then leads to another screen, an
 * activity or a battle stage.
 */
#include "ui/screens/activity/ActiveLayer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "battle/BattleStageAttribute.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCProgressTimer.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "map/Scene.h"
#include "subject/QMActiteSubject.h"
#include "subject/QMBattleSchedule.h"
#include "subject/QMFixTimeActivitySubject.h"
#include "subject/QMGameActivity.h"
#include "subject/QMMissionSubject.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/CsvTables.h"
#include "tables/ItemSetAttribute.h"
#include "tables/MissionPurpose.h"
#include "tables/SceneAttribute.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/hero/FamousLayer.h"
#include "ui/screens/hero/PetLayer.h"
#include "ui/screens/main/AthleticsLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace activelayer_detail {

using kdx_singlebyte::XString;

const char* const kMissingPartLog = "CActiveLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kUnsafeSceneLog = "CActiveLayer: scene path [%s] is not a map of the scene folder";
// The display formats go through the translation table. A translated text must keep the same
// conversions in the same order, since Format receives its arguments by position.
const char* const kPointsFormat = "%d活跃度";
const char* const kCountFormat = "(%d/%d)";
const char* const kPerTimeFormat = "%d点/次";
const char* const kFuncClosedText = "该功能尚未开放";
const char* const kFixTimeSubject = "FixTime";
const char* const kNotOpenYetText = "不到开放时间";
// Game activities the go-to types enter.
const uint32_t kTowerRecord = 1;
const uint32_t kNightActivity = 9;
// Width of a reward band in hero levels, used by OnBtnOpen to turn a level into a table row.
const unsigned int kRewardBandLevels = 10;

// The main function each go-to type needs (0: none).
const int kGoToFunction[CActiveLayer::kLastGoToType + 1] = {
    0, 28, 28, 28, 28, 28, 34, 28, 28, 34, 25, 35, 29, 2, 2, 3, 3, 11, 17, 17,
};

// Null without an app delegate, so callers test the result before opening a screen.
CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// Translates the text itself, so it is given the source text and not one already translated.
void Toast(const char* text) {
    TipInfoLayer::create(__language_translate_utf8(text), 3, false);
}

// The format prints an int, so larger values are capped first: 3000000000 is shown as 2147483647.
XString FormatPoints(long long points) {
    XString text;
    text.Format(__language_translate_format_utf8(kPointsFormat), static_cast<int>(std::min<long long>(points, INT32_MAX)));
    return text;
}

// The rows have two uses. Row 0 holds the point thresholds of the chests, with value4 as the full
// bar; the rows from 1 on hold reward set ids, one row for each level band.
const std::vector<ActiveItem>& ChestRows() {
    return theAtt.activeItems;
}

// A node that is no sprite, an empty path or a texture that fails to load leaves the picture as it
// was.
void SetImage(cocos2d::CCNode* node, const char* path) {
    cocos2d::CCSprite* sprite = dynamic_cast<cocos2d::CCSprite*>(node);
    if (!sprite || !path || !*path) return;
    cocos2d::CCTexture2D* texture = cocos2d::CCTextureCache::sharedTextureCache()->addImage(path);
    if (!texture) return;
    sprite->setTexture(texture);
    // Setting a texture on a sprite does not change its rectangle, so without this an image of
    // another size would be cut by the old one.
    sprite->setTextureRect(cocos2d::CCRect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
}

// Does nothing for a node that is null or not a label, so the result of a tag lookup can be passed
// in unchecked.
void SetText(cocos2d::CCNode* node, const char* text) {
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(node)) label->setString(text ? text : "");
}

// A chest's button keeps its layout tag until the first filling gives it
// the chest's index.
CMenuTTFLabel* ChestButton(cocos2d::CCNode* chest, unsigned int index) {
    // InitBox runs many times but the layout tag is there only for the first run. The button of
    // chest 2, for example, is found by its layout tag at first and by tag 2 from then on.
    CMenuTTFLabel* button = NodeUtil::getDeepChildOfClassByTag<CMenuTTFLabel>(chest, CActiveLayer::kChestButtonTag);
    return button ? button : NodeUtil::getDeepChildOfClassByTag<CMenuTTFLabel>(chest, static_cast<int>(index));
}

// The base level of the reward bands, written as a number in the table.
bool BaseLevel(const std::vector<ActiveItem>& rows, long long& base) {
    // The rows must not be empty, as row 0 is read when there is no row 1. OnBtnOpen makes sure of
    // two rows before calling.
    const XString& text = rows.size() > 1 ? rows[1].text : rows[0].text;
    const char* begin = text.c_str();
    if (!begin || !*begin) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise make a good number fail.
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    // Fails when no digits were read or the number overflows, and leaves base untouched. Text
    // after the digits is accepted: "30abc" gives 30.
    if (end == begin || errno == ERANGE) return false;
    base = value;
    return true;
}

const BattleStageAttribute* FindStage(uint32_t id) {
    return AttributeContent::__LoadAttributeList__<BattleStageAttribute>("db/BattleStageAttribute.xml")
        .FindAttribute(id);
}

}  // namespace activelayer_detail

namespace ald = activelayer_detail;

// The first half holds the pictures of unopened chests and the second half those of opened ones,
// in the same order. InitBox adds kChestCount to the index to reach the opened picture, so the
// halves must stay aligned.
const char* const CActiveLayer::kChestImages[8] = {
    "ui/image/function/activity/youliang.png",   "ui/image/function/activity/jingzhi.png",
    "ui/image/function/activity/chuanshuo.png",  "ui/image/function/activity/shenggong.png",
    "ui/image/function/activity/youliang1.png",  "ui/image/function/activity/jingzhi1.png",
    "ui/image/function/activity/chuanshuo1.png", "ui/image/function/activity/shenggong1.png",
};

CActiveLayer::CActiveLayer() : m_pList(nullptr), m_pGrid(nullptr) {}

CActiveLayer::~CActiveLayer() {}

// The layer is autoreleased once init has succeeded; a caller that wants to keep it has to add it
// to a parent or retain it.
CActiveLayer* CActiveLayer::create() {
    CActiveLayer* layer = new CActiveLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// Takes the hero that the rest of the dialog works with, finds the list and grid, then draws
// everything. A missing list or grid is logged and gives false before anything is drawn.
bool CActiveLayer::initAfterCreate() {
    AppDelegate* app = sharedAppDelegate();
    m_pHero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    m_pList = dynamic_cast<CommonScrollLayer*>(NodeUtil::getDeepChildByTag(this, kListTag));
    if (!m_pList) {
        cocos2d::CCLog(ald::kMissingPartLog, kListTag);
        return false;
    }
    cocos2d::CCNode* container = m_pList->getContainer();
    // The grid is looked for among the container's children, so a list without a container counts
    // as a missing grid.
    m_pGrid = container ? NodeUtil::getChildOfClassByTag<CommonGrid>(container, kGridTag) : nullptr;
    if (!m_pGrid) {
        cocos2d::CCLog(ald::kMissingPartLog, kGridTag);
        return false;
    }
    InitBox();
    UpdateActive();
    UpdateProgress();
    return true;
}

// Draws everything again at each showing, so changes made while the dialog was hidden appear.
// Hiding it needs no drawing.
void CActiveLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) return;
    InitBox();
    UpdateActive();
    UpdateProgress();
}

// Kind 0 redraws the whole dialog and kind 1 the chests alone, which leaves the task rows in
// place. Other values do nothing.
void CActiveLayer::Refreshlayer(unsigned int kind) {
    if (kind == 0) {
        InitBox();
        UpdateActive();
        UpdateProgress();
    } else if (kind == 1) {
        InitBox();
    }
}

// Places each chest along the bar at its threshold and sets its label, picture, button and mark.
// It builds nothing, so it may be called again after any change of points or opened chests.
void CActiveLayer::InitBox() {
    QMActiteSubject* subject = m_pHero ? m_pHero->activeSubject.get() : nullptr;
    if (!subject) return;
    const std::vector<ActiveItem>& rows = ald::ChestRows();
    if (rows.empty()) {
        // Without the thresholds no chest can be opened.
        for (unsigned int i = 0; i < kChestCount; ++i)
            if (cocos2d::CCNode* chest = NodeUtil::getDeepChildByTag(this, kFirstChestTag + static_cast<int>(i)))
                if (cocos2d::CCNode* mark = NodeUtil::getDeepChildByTag(chest, kChestMarkTag)) mark->setVisible(false);
        return;
    }
    const ActiveItem& thresholds = rows.front();
    const long long top = thresholds.value4;
    const unsigned long long points = subject->GetCurActiveNum();
    cocos2d::CCNode* bar = NodeUtil::getDeepChildByTag(this, kBarTag);
    for (unsigned int i = 0; i < kChestCount; ++i) {
        cocos2d::CCNode* chest = NodeUtil::getDeepChildByTag(this, kFirstChestTag + static_cast<int>(i));
        // A chest absent from the layout is passed over and the others keep their own index.
        if (!chest) continue;
        const int threshold = QMActiteSubject::ChestValue(thresholds, i);
        // A full bar of no points places nothing.
        if (bar && top > 0) {
            // Puts the middle of the chest over its threshold, with both positions taken at the
            // left edge. For a bar at 100 that is 400 wide, a threshold of 30 out of 120 and a
            // chest 60 wide: 100 + 100 - 30 = 170.
            const float x = bar->getPositionX() +
                            bar->getContentSize().width * static_cast<float>(threshold) / static_cast<float>(top) -
                            chest->getContentSize().width / 2.0f;
            chest->setPositionX(x);
        }
        ald::SetText(NodeUtil::getDeepChildByTag(chest, kChestLabelTag), ald::FormatPoints(threshold).c_str());
        const bool opened = subject->IsComplete(i);
        ald::SetImage(NodeUtil::getDeepChildByTag(chest, kChestImageTag), kChestImages[opened ? i + kChestCount : i]);
        if (CMenuTTFLabel* button = ald::ChestButton(chest, i)) {
            button->setTarget(this, menu_selector(CActiveLayer::OnBtnOpen));
            // OnBtnOpen reads the chest index back from this tag. From here on the button no
            // longer answers to its layout tag.
            button->setTag(static_cast<int>(i));
        }
        if (cocos2d::CCNode* mark = NodeUtil::getDeepChildByTag(chest, kChestMarkTag)) {
            // The test for zero or less comes first, since a negative threshold cast to unsigned
            // would become huge and never be reached.
            const bool reached = threshold <= 0 || static_cast<unsigned long long>(threshold) <= points;
            mark->setVisible(reached && !opened);
        }
    }
}

// Sets the fill of the bar, then moves the marker and its label to the end of the fill. The bar is
// set even when the layout has no marker.
void CActiveLayer::UpdateProgress() {
    cocos2d::CCProgressTimer* bar = dynamic_cast<cocos2d::CCProgressTimer*>(NodeUtil::getDeepChildByTag(this, kBarTag));
    QMActiteSubject* subject = m_pHero ? m_pHero->activeSubject.get() : nullptr;
    if (!bar || !subject) return;
    const std::vector<ActiveItem>& rows = ald::ChestRows();
    if (rows.empty()) return;
    const long long top = rows.front().value4;
    const unsigned long long points = subject->GetCurActiveNum();
    // A top of zero or less counts as full. That also keeps the division below from dividing by
    // zero and the cast from wrapping a negative top.
    const bool full = top <= 0 || points >= static_cast<unsigned long long>(top);
    // Points beyond the top are shown as the top. With a top of 120, 30 points give a fraction of
    // 0.25 and the text 30, while 150 points give a full bar and the text 120. The cast is reached
    // only for points below the top, so it cannot overflow.
    const long long shown = full ? std::max<long long>(top, 0) : static_cast<long long>(points);
    const float fraction = full ? 1.0f : static_cast<float>(shown) / static_cast<float>(top);
    bar->setPercentage(full ? 100.0f : fraction * 100.0f);
    cocos2d::CCNode* marker = NodeUtil::getDeepChildByTag(this, kMarkerTag);
    if (!marker) return;
    marker->setPositionX(bar->getPositionX() + fraction * bar->getContentSize().width);
    ald::SetText(NodeUtil::getDeepChildByTag(marker, kMarkerLabelTag), ald::FormatPoints(shown).c_str());
}

// Throws the old rows away and builds one for each task in the subject's order. Without a subject
// the grid is still cleared and laid out, so no old tasks remain.
void CActiveLayer::UpdateActive() {
    if (!m_pGrid) return;
    m_pGrid->clear();
    QMActiteSubject* subject = m_pHero ? m_pHero->activeSubject.get() : nullptr;
    if (subject) {
        UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
        for (st_activetable& entry : subject->tasks) {
            cocos2d::CCNode* row = ui->createCommonCtrlByName(kRowTemplate, nullptr);
            // A template that cannot be made ends the loop; the rows made so far are still laid
            // out below.
            if (!row) break;
            const unsigned int index = m_pGrid->getUnitCount();
            if (!m_pGrid->addUnit(row, index, entry.ntype, false)) break;
            // Must run before the button is retagged: InitActive finds the go-to button by its
            // layout tag, which the next step replaces with the task type.
            InitActive(row, &entry);
            if (CMenuTTFLabel* button = NodeUtil::getDeepChildOfClassByTag<CMenuTTFLabel>(row, kRowGoToTag)) {
                button->setTarget(this, menu_selector(CActiveLayer::OnBtnGoTo));
                // OnBtnGoTo reads the task type from this tag and uses it to choose the
                // destination.
                button->setTag(static_cast<int>(entry.ntype));
            }
        }
    }
    m_pGrid->placeUnits(true);
    // Follows placeUnits, so that the scroll range matches the height of the rows just laid out.
    if (m_pList) m_pList->setContentSize(m_pGrid->getContentSize());
}

// Fills the row part by part and stops at the first part missing from the template, which leaves
// the later ones as the template has them. The order of the lookups therefore decides how much of
// an incomplete row is filled.
void CActiveLayer::InitActive(cocos2d::CCNode* row, st_activetable* entry) {
    if (!row || !entry) return;
    const ActiveTable* record = QMActiteSubject::NamedRow(entry->ntype);
    if (!record) return;
    CTTFLabel* name = NodeUtil::getDeepChildOfClassByTag<CTTFLabel>(row, kRowNameTag);
    if (!name) return;
    name->setString(record->text1.c_str());
    cocos2d::CCNode* icon = NodeUtil::getDeepChildByTag(row, kRowIconTag);
    if (!icon) return;
    ald::SetImage(icon, record->text3.c_str());
    CTTFLabel* count = NodeUtil::getDeepChildOfClassByTag<CTTFLabel>(row, kRowCountTag);
    if (!count) return;
    kdx_singlebyte::XString text;
    // How often it was done, up to how often it counts: the number agrees
    // with the row's done state.
    const long long target = std::max(record->value2, 0);
    // With a target of 5, a task done 7 times reads (5/5). A negative value2 makes the target 0,
    // so the count does not turn negative through it.
    const long long times = std::min<long long>(entry->curnum, target);
    text.Format(__language_translate_format_utf8(ald::kCountFormat), static_cast<int>(times), record->value2);
    count->setString(text.c_str());
    CTTFLabel* points = NodeUtil::getDeepChildOfClassByTag<CTTFLabel>(row, kRowPointsTag);
    if (!points) return;
    text.Format(__language_translate_format_utf8(ald::kPerTimeFormat), record->value4);
    points->setString(text.c_str());

    // One flag drives all that follows: a done task gets a green count, its marks and a disabled
    // button, and an open one gets a black count and a button that can be pressed. Both states are
    // set in full.
    const bool done = entry->done;
    count->setColor(done ? cocos2d::ccc3(0, 255, 0) : cocos2d::ccc3(0, 0, 0));
    cocos2d::CCNode* mark = NodeUtil::getDeepChildByTag(row, kRowDoneMarkTag);
    if (!mark) return;
    mark->setVisible(done);
    CMenuTTFLabel* button = NodeUtil::getDeepChildOfClassByTag<CMenuTTFLabel>(row, kRowGoToTag);
    if (!button) return;
    button->setEnabled(!done);
    cocos2d::CCNode* doneNode = NodeUtil::getDeepChildByTag(row, kRowDoneTag);
    if (!doneNode) return;
    doneNode->setVisible(done);
    cocos2d::CCNode* openNode = NodeUtil::getDeepChildByTag(row, kRowOpenTag);
    if (!openNode) return;
    openNode->setVisible(!done);
}

// Finds the reward set for the pressed chest at the hero's level, shows it, then asks the subject
// for the goods. Missing table data ends the press quietly, before the subject is asked.
void CActiveLayer::OnBtnOpen(cocos2d::CCObject* sender) {
    cocos2d::CCNode* button = dynamic_cast<cocos2d::CCNode*>(sender);
    QMActiteSubject* subject = m_pHero ? m_pHero->activeSubject.get() : nullptr;
    if (!button || !subject) return;
    const int tag = button->getTag();
    // The tag must be a chest index; a button still carrying some other tag is ignored.
    if (tag < 0 || tag >= static_cast<int>(kChestCount)) return;
    const unsigned int chest = static_cast<unsigned int>(tag);
    const std::vector<ActiveItem>& rows = ald::ChestRows();
    // Row 0 holds the thresholds: the reward bands start at row 1.
    if (rows.size() < 2) return;
    long long base = 0;
    if (!ald::BaseLevel(rows, base)) return;
    const long long level = m_pHero->get_Level();
    // Has to come before the band is worked out: a negative difference cast to unsigned would
    // become huge and choose the last row.
    if (level < base) return;
    // Bands count from 1 to skip the threshold row. With a base of 30, level 47 gives 17 / 10 + 1
    // = 2, so row 2.
    const unsigned long long band = static_cast<unsigned long long>(level - base) / ald::kRewardBandLevels + 1;
    // Levels past the table use its last row: with 4 rows, band 7 becomes row 3.
    const size_t k = static_cast<size_t>(std::min<unsigned long long>(band, rows.size() - 1));
    const int setId = QMActiteSubject::ChestValue(rows[k], chest);
    // Zero or less means no set for this chest, and is refused before the cast to an unsigned id.
    if (setId <= 0) return;
    const ItemSetAttribute* set =
        AttributeContent::__LoadAttributeList__<ItemSetAttribute>("db/ItemSetAttribute.xml")
            .FindAttribute(static_cast<uint32_t>(setId));
    if (!set || subject->IsComplete(chest)) return;
    // The dialog is optional: without a main layer the goods are still asked for below.
    if (CMainGameLayer* main = ald::MainLayer()) main->openItemSetListDialog(set->Guid);
    subject->GetGoods(chest);
}

// Goes through the callback of the close button with no sender, so closing from code and by hand
// take the same path.
void CActiveLayer::Close() {
    btnCloseCallback(nullptr);
}

// The tag of the button gives the task type. The type is checked, then the function it needs, and
// only then does the switch act, so a refused press leaves the dialog open.
void CActiveLayer::OnBtnGoTo(cocos2d::CCObject* sender) {
    cocos2d::CCNode* button = dynamic_cast<cocos2d::CCNode*>(sender);
    if (!button || !m_pHero) return;
    // Closing releases the dialog: it stays alive until this press is done.
    retain();
    // Pairs with the retain above and gives that hold back when the pool is drained. Doing it
    // here, before the checks, means the early returns below need no release of their own.
    autorelease();
    const int type = button->getTag();
    // Guards the table lookup below, which has one entry for each type from 0 to kLastGoToType.
    if (type < 0 || type > kLastGoToType) return;
    const int function = ald::kGoToFunction[type];
    // Type 0 has no function and skips the test; type 12, for example, needs function 29.
    if (function != 0 && !m_pHero->IsFuncOpened(static_cast<OpenMainBtnClassify>(function))) {
        ald::Toast(ald::kFuncClosedText);
        return;
    }
    // Either may be null. Most cases below close the dialog whether or not there is a main layer
    // to open the next screen.
    CMainGameLayer* main = ald::MainLayer();
    AppDelegate* app = sharedAppDelegate();
    switch (type) {
        case 0:
            GoToStage();
            return;
        case 1:
        case 2:
        case 3:
        case 4:
        case 8: {
            // Types 1 to 4 lead to activities 2 to 5, while type 8 keeps its own number.
            const uint32_t activity = type == 8 ? 8u : static_cast<uint32_t>(type) + 1u;
            QMGameActivity* activities = m_pHero->gameActivity.get();
            if (!activities) return;
            activities->EnterGameActivity(activity);
            const GameActivity* entry = activities->GetGameActivity(activity);
            if (!entry || !app) return;
            NavigateRefPopulace ref;
            ref.target = entry->record.npcID;
            ref.kind = 0;
            // Closes only when the navigation call reports success; otherwise the dialog stays
            // open for another choice.
            if (AppDelegate::getSceneHooks()->navigateToNpc(app->getMainScene(), ref)) Close();
            return;
        }
        case 5: {
            const CounterpartData* tower =
                AttributeContent::__LoadAttributeList__<CounterpartData>("db/CounterpartData.xml")
                    .FindAttribute(ald::kTowerRecord);
            // A second gate by level, on top of the function test above. A missing record is
            // treated like a level that is too low. Both levels are widened so the comparison does
            // not mix signed and unsigned values.
            if (!tower || static_cast<long long>(m_pHero->get_Level()) < static_cast<long long>(tower->nLevel)) {
                ald::Toast(ald::kFuncClosedText);
                return;
            }
            Close();
            if (main) main->openTimePrisionDialog();
            return;
        }
        case 6: {
            // The fixed-time activity subject tells whether a period is open;
            // the activeness dialog stays under the lamp.
            const stl::shared_ptr<QMFixTimeActivitySubject> fixTime =
                m_pHero->QuerySubject<QMFixTimeActivitySubject>(ald::kFixTimeSubject);
            if (!fixTime) return;
            if (!fixTime->IsStaminaRunning()) {
                ald::Toast(ald::kNotOpenYetText);
                return;
            }
            if (main) main->openFixTimeActivity();
            return;
        }
        case 7:
            Close();
            if (main) main->openTotalLoginAwardDialog();
            return;
        case 9:
            // The activity is entered if the subject is there; the dialog closes in either case.
            if (QMGameActivity* activities = m_pHero->gameActivity.get())
                activities->EnterGameActivity(ald::kNightActivity);
            Close();
            return;
        case 10:
            Close();
            if (main) main->openActivityLotteryDrawLayer();
            return;
        case 11:
            Close();
            if (main) main->openStoreDialog();
            return;
        case 12:
            Close();
            // The layer itself is pushed here, so it has to exist already; without it the dialog
            // just closes.
            if (main && main->getAthleticsLayer()) main->pushUI(main->getAthleticsLayer(), 0, true);
            return;
        case 13:
        case 14:
            Close();
            if (main) main->openOriginalDialog();
            return;
        case 15:
            Close();
            if (main) main->openPetDialog(0);
            return;
        case 16:
            Close();
            // The pet layer is needed for the change of tab, so without it the pet dialog is not
            // opened either, unlike type 15.
            if (main && main->getPetLayer()) {
                main->openPetDialog(0);
                main->getPetLayer()->tabPetInternalDanCallback(nullptr);
            }
            return;
        case 17:
            Close();
            if (main) main->openEquipGemComposeDialg();
            return;
        case 18:
            Close();
            if (main) main->openFamousDialog();
            return;
        case 19:
            Close();
            // Unlike type 18, this opens the famous dialog only when its layer exists, because the
            // tab is then changed on that layer.
            if (main && main->getFamousLayer()) {
                CFamousLayer* famous = main->getFamousLayer();
                main->openFamousDialog();
                famous->SetTabIndex(1);
                famous->btnTabNotMake(nullptr);
            }
            return;
        default:
            return;
    }
}

// Goes to the furthest unlocked map and, on it, to the last stage already beaten, or to the first
// stage if none is. The dialog closes as soon as a map is found, so a later failure ends with it
// closed and no navigation.
void CActiveLayer::GoToStage() {
    // Held here: closing the dialog may release it.
    const stl::shared_ptr<QMHeroUnit> owner = m_pHero;
    // Needs a hero: OnBtnGoTo has tested m_pHero before it calls.
    const QMHeroUnit& hero = *owner;
    const _AttributeList<GlobalMapAttribute>& maps =
        AttributeContent::__LoadAttributeList__<GlobalMapAttribute>("db/GlobalMapAttribute.xml");
    const QMMissionSubject* missions = hero.missionSubject.get();
    const GlobalMapAttribute* chosen = nullptr;
    // Walks the map slots upwards and remembers the last unlocked one. An unused id is skipped,
    // but the first locked map ends the walk: with slots open, unused, open, locked, the third is
    // chosen and later ones are not looked at.
    for (uint32_t id = GlobalMapAttribute::kFirstMapSlotID; id <= GlobalMapAttribute::kLastMapSlotID; ++id) {
        const GlobalMapAttribute* map = maps.FindAttribute(id);
        if (!map) continue;
        // Mission 0 means that none is required. Without a mission subject, a required mission
        // counts as not completed.
        const bool missionDone = map->Mission == 0 || (missions && missions->IsCompleted(map->Mission));
        if (!map->IsUnlocked(hero.get_Level(), missionDone)) break;
        chosen = map;
    }
    if (!chosen) return;
    Close();
    // The file name comes from the tables: only a map of the scene folder.
    if (!Scene::IsSceneFolderPath(chosen->Scene)) {
        cocos2d::CCLog(ald::kUnsafeSceneLog, chosen->Scene.c_str());
        return;
    }
    const std::vector<uint32_t> stages = Scene::ReadBattleStages(chosen->Scene);
    if (stages.empty()) return;
    const QMBattleSchedule* schedule = hero.battleSchedule.get();
    const BattleStageAttribute* target = nullptr;
    // Counts down from the last stage and stops at the first match, so the furthest beaten stage
    // wins: with A and B beaten out of A, B and C, it is B. The test lowers i before the body uses
    // it, so index 0 is included and the unsigned counter does not wrap inside the loop.
    for (size_t i = stages.size(); i-- > 0 && !target;) {
        const BattleStageAttribute* stage = ald::FindStage(stages[i]);
        if (stage && !stage->DLvels.empty() && schedule && schedule->IsBattleCompleted(stage->DLvels.front()))
            target = stage;
    }
    // With no stage beaten the first one is used, provided the hero can see it and it has a level.
    if (!target && hero.TestBattleStageVisible(stages.front())) {
        const BattleStageAttribute* first = ald::FindStage(stages.front());
        if (first && !first->DLvels.empty()) target = first;
    }
    if (!target) return;
    // Both ways of choosing the target require a level list that is not empty, so front() is valid
    // here.
    const BattleStageDLevelAttribute* level =
        AttributeContent::__LoadAttributeList__<BattleStageDLevelAttribute>("db/BattleStageDLevelAttribute.xml")
            .FindAttribute(target->DLvels.front());
    AppDelegate* app = sharedAppDelegate();
    if (!level || !app) return;
    NavigateRefPopulace ref;
    ref.target = level->RefPopulace;
    // The reference carries the level's id besides its target, so the scene hooks receive both
    // whom to go to and which stage level it is for.
    ref.kind = NavigateRefPopulace::Kind_KillInStage;
    ref.SetValueNumber(level->ID);
    AppDelegate::getSceneHooks()->navigateToNpc(app->getMainScene(), ref);
}

}  // namespace Tessarine
